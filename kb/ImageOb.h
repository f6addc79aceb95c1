#pragma once

#include <string_view>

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

// Whether a picture name stays inside the pictures' folder: it does not start with a
// separator and no part of it is "..", where a backslash separates parts as much as a
// slash does (the knowledge bases come from a system that reads it so). The picture page
// leaves out a name that does not, and lint reports it: both ask here.
bool IsImageNameInside(std::string_view strName);
