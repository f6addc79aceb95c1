#pragma once

#include <string>

#include "kb/NameMap.h"
#include "kb/Object.h"

// Text map: text key -> text. Stored form: count, then pairs of text key and text value.
class CMapStringToString : public CObject, public CNameMap<std::string> {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    void Serialize(CArchive& ar) override;
};
