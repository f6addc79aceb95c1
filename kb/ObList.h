#pragma once

#include <vector>

#include "kb/Object.h"

// Object list; never owns its elements. Stored form: count, then the object references
// in list order (null allowed, any registered class).
class CObList : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    void AddTail(CObject* p) { m_items.push_back(p); }
    void AddHead(CObject* p) { m_items.insert(m_items.begin(), p); }
    CObject* GetHead() const { return m_items.front(); }
    CObject* GetTail() const { return m_items.back(); }
    CObject* GetAt(std::size_t n) const { return m_items.at(n); }
    void RemoveAll() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void Serialize(CArchive& ar) override;

  private:
    std::vector<CObject*> m_items;
};
