/*
 * Keeps texts by index in a vector that owns them. Reading or replacing a text checks the index
 * and throws std::out_of_range.
 */
#pragma once

#include <string>
#include <vector>

#include "kb/Object.h"

// Text array. Stored form: count, then that many texts.
class CStringArray : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    std::size_t GetSize() const { return m_items.size(); }
    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    const std::string& GetAt(std::size_t n) const { return m_items.at(n); }
    void SetAt(std::size_t n, std::string str) { m_items.at(n) = std::move(str); }
    std::size_t Add(std::string str) {
        // The text was taken by value, so a caller's temporary is moved in without a copy.
        m_items.push_back(std::move(str));
        return m_items.size() - 1;
    }
    // Unchecked, unlike GetAt: n must be below the size. Later texts move down by one index.
    void RemoveAt(std::size_t n) { m_items.erase(m_items.begin() + n); }
    // Growing appends empty texts; shrinking drops texts from the end.
    void SetSize(std::size_t n) { m_items.resize(n); }
    void RemoveAll() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void Serialize(CArchive& ar) override;

  private:
    std::vector<std::string> m_items;
};
