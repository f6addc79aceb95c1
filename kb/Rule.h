#pragma once

#include <cstdint>
#include <string>

#include "kb/Object.h"

class CView;
class CZenkorDoc;

// A rule. Stored form: name, condition, action, number (the number comes last).
class CRule : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    // Fixed while the knowledge base is loaded: changed only by the loader and
    // through CZenkorDoc::ChangeKnowledgeBase.
    const std::string& GetCondition() const { return m_strCondition; }
    const std::string& GetAction() const { return m_strAction; }

    void Serialize(CArchive& ar) override;

    std::string m_strName;
    std::uint32_t m_nNumber = 0;
    // Not stored: set by the engine each time the rule fires. Neither owns.
    CView* m_pView = nullptr;
    CZenkorDoc* m_pDoc = nullptr;

  private:
    friend class CKbChange;
    std::string m_strCondition;
    std::string m_strAction;
};
