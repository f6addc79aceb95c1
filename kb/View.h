#pragma once

#include "kb/Object.h"

class CDocument;

// A view of a document. The document keeps a list of its views but owns none of them;
// a view detaches itself from its document when it is destroyed.
class CView : public CObject {
  public:
    CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

  private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
