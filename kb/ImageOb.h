#pragma once

#include "kb/Object.h"
#include "kb/StringList.h"

// The picture files of one concept. Stored form: text list.
class CImageOb : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    void Serialize(CArchive& ar) override;

    CStringList m_listStrings;
};
