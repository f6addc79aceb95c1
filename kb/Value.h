#pragma once

#include <string>

#include "kb/Object.h"

// One value of a slot. Stored form: text value. Its text is set as it is made
// or read and never changes after: a slot changes by values added, removed or
// replaced through working memory (CWorkingMemory), which keeps its readers'
// caches true.
class CValue : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    CValue() = default;
    explicit CValue(std::string strValue) : m_strValue(std::move(strValue)) {}

    const std::string& GetText() const { return m_strValue; }

    void Serialize(CArchive& ar) override;

  private:
    // Only what makes a value sets its text (pools make values empty).
    friend class CWorkingMemory;
    friend class CValueList;
    friend class CDocument;
    void SetText(std::string strValue) { m_strValue = std::move(strValue); }

    std::string m_strValue;
};
