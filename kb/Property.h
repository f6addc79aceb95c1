#pragma once

#include <cstdint>
#include <string>

#include "kb/MapStringToString.h"
#include "kb/Object.h"
#include "kb/StringList.h"

// A property (slot) of a concept. Fields in declaration order; the stored order is
// name, caption, prompt, text 1, type, number 2, number 3, default, number 1, number 4,
// allowed values, sources.
class CProperty : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    void Serialize(CArchive& ar) override;

    // "nominal", "string", "real", "integer", "date" or "Multi-Value". Fixed while
    // the knowledge base is loaded: changed only by the loader and through
    // CZenkorDoc::ChangeKnowledgeBase.
    const std::string& GetType() const { return m_strType; }

    std::string m_strName;
    std::uint32_t m_nNumber1 = 0;
    std::string m_strCaption;
    std::string m_strPrompt;
    std::string m_strText1;
    std::string m_strDefault;
    std::uint32_t m_nNumber2 = 0;
    std::uint32_t m_nNumber3 = 0;
    // Keys are the allowed values; the paired texts are carried.
    CMapStringToString m_mapAllowedValues;
    CStringList m_listSources;
    std::uint32_t m_nNumber4 = 0;

  private:
    friend class CKbChange;
    std::string m_strType;
};
