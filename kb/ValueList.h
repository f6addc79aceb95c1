#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kb/ObArray.h"
#include "kb/Object.h"
#include "kb/Value.h"

class CObjectPool;

// The values of one slot. Stored form: object array of CValue (each element a non-null
// CValue once loaded). The list does not own its values: values read from a file belong
// to the document's pool, values made during a consultation to the working memory's
// pool (CWorkingMemory).
//
// Readers see the values only. A list is filled as it is made (read from a file, or
// made whole with Make) and, once in working memory, changed only by working memory's
// own operations, which tell its journal.
class CValueList : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    std::size_t GetSize() const { return m_values.GetSize(); }
    // The value at n; the array only ever holds CValue objects.
    // Inline: rules read values in their innermost loops.
    const CValue* GetValue(std::size_t n) const {
        return static_cast<const CValue*>(m_values.GetAt(n));
    }

    // A new list of these values, list and values owned by the pool (a stored
    // working memory made by a tool, say).
    static CValueList* Make(CObjectPool& pool, const std::vector<std::string>& values);

    void Serialize(CArchive& ar) override;

  private:
    friend class CWorkingMemory;

    void Add(CValue* pValue) { m_values.Add(pValue); }
    void InsertAt(std::size_t n, CValue* pValue) { m_values.InsertAt(n, pValue); }
    void RemoveAt(std::size_t n) { m_values.RemoveAt(n); }
    void RemoveAll() { m_values.RemoveAll(); }

    CObArray m_values;
};
