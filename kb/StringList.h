/*
 * Keeps texts in order in a vector, so positions can be read directly and references to elements
 * last only until the list changes.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kb/Object.h"

// Text list. Stored form: count, then the texts in list order.
class CStringList : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    void AddTail(std::string str) { m_items.push_back(std::move(str)); }
    // Shifts every text up by one, so the cost grows with the length of the list; AddTail avoids
    // this.
    void AddHead(std::string str) { m_items.insert(m_items.begin(), std::move(str)); }
    // The list must not be empty here or in GetTail; only GetAt checks and throws.
    const std::string& GetHead() const { return m_items.front(); }
    const std::string& GetTail() const { return m_items.back(); }
    const std::string& GetAt(std::size_t n) const { return m_items.at(n); }
    // True when some element equals `str` byte for byte.
    bool Contains(std::string_view str) const;
    void RemoveAll() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void Serialize(CArchive& ar) override;

  private:
    std::vector<std::string> m_items;
};
