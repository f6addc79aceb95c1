#pragma once

#include <vector>

#include "kb/Object.h"

// Object array; never owns its elements. Stored form: count, then that many object
// references (null allowed).
class CObArray : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    std::size_t GetSize() const { return m_items.size(); }
    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    CObject* GetAt(std::size_t n) const { return m_items.at(n); }
    void SetAt(std::size_t n, CObject* p) { m_items.at(n) = p; }
    CObject*& operator[](std::size_t n) { return m_items.at(n); }
    CObject* operator[](std::size_t n) const { return m_items.at(n); }
    std::size_t Add(CObject* p) {
        m_items.push_back(p);
        return m_items.size() - 1;
    }
    void InsertAt(std::size_t n, CObject* p) { m_items.insert(m_items.begin() + n, p); }
    void RemoveAt(std::size_t n) { m_items.erase(m_items.begin() + n); }
    void SetSize(std::size_t n) { m_items.resize(n, nullptr); }
    void RemoveAll() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void Serialize(CArchive& ar) override { Serialize(ar, nullptr); }
    // With `pElementClass` set, every element must be a non-null object of that class.
    void Serialize(CArchive& ar, const CRuntimeClass* pElementClass);

  private:
    std::vector<CObject*> m_items;
};
