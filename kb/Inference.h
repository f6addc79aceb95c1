#pragma once

#include <string>

#include "kb/Object.h"
#include "kb/StringList.h"

// A named inference. Stored form: name, list of cluster names in running order.
class CInference : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    void Serialize(CArchive& ar) override;

    std::string m_strName;
    CStringList m_listClusters;
};
