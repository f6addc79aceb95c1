#pragma once

#include <cstdint>
#include <string>

#include "kb/MapStringToOb.h"
#include "kb/Object.h"

class CProperty;

// A concept (frame). Stored form: name, parent number, number, caption, text 1, text 2,
// property map. Once loaded, every value of m_mapProperties is a non-null CProperty.
// The map does not own its properties: they belong to the pool of whoever made them
// (the document for loaded concepts and for the askable copies).
class CConcept : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    void Serialize(CArchive& ar) override;

    std::string m_strName;
    std::uint32_t m_nParentNumber = 0;
    std::uint32_t m_nNumber = 0;
    std::string m_strCaption;
    std::string m_strText1;
    std::string m_strText2;
    // property name -> CProperty
    CMapStringToOb m_mapProperties;
};
