#pragma once

#include <string>

#include "kb/MapStringToOb.h"
#include "kb/ObList.h"
#include "kb/Object.h"

// A group of rules. Stored form: name, object list 1, object list 2, rule map. The two
// object lists are carried: any registered class (or null) may stand in them, including
// this very cluster. Once loaded, every value of m_mapRules is a non-null CRule. Nothing
// here owns: all objects belong to the document's pool.
class CCluster : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    void Serialize(CArchive& ar) override;

    std::string m_strName;
    CObList m_list1;
    CObList m_list2;
    // rule name -> CRule; rules fire in this map's order.
    CMapStringToOb m_mapRules;
};
