#pragma once

#include <string>

#include "kb/Object.h"

// One value of a slot. Stored form: text value.
class CValue : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    CValue() = default;
    explicit CValue(std::string strValue) : m_strValue(std::move(strValue)) {}

    void Serialize(CArchive& ar) override;

    std::string m_strValue;
};
