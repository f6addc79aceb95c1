#pragma once

#include <memory>
#include <string>

#include "kb/MapStringToOb.h"
#include "kb/Object.h"

// One named working memory of the working-memory file. Stored form: name, then the slot
// map in place (count, pairs of slot key and CValueList). Reading makes a new slot map;
// every value of it is then a non-null CValueList. The CWMemory owns its slot map; the
// value lists and values belong to the document's pool.
class CWMemory : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    void Serialize(CArchive& ar) override;

    std::string m_strName;
    // slot key -> CValueList; null until read (or set by whoever builds one).
    std::unique_ptr<CMapStringToOb> m_pSlots;
};
