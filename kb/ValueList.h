#pragma once

#include "kb/ObArray.h"
#include "kb/Object.h"
#include "kb/Value.h"

// The values of one slot. Stored form: object array of CValue (each element a non-null
// CValue once loaded). The list does not own its values: values read from a file belong
// to the document's pool, values made during a consultation to the working memory's
// pool (CWorkingMemory).
class CValueList : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    std::size_t GetSize() const { return m_values.GetSize(); }
    // The value at n; the array only ever holds CValue objects.
    // Inline: rules read values in their innermost loops.
    CValue* GetValue(std::size_t n) const { return static_cast<CValue*>(m_values.GetAt(n)); }

    void Serialize(CArchive& ar) override;

    CObArray m_values;
};
