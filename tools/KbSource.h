#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The readable form of a knowledge base and of a working-memory file, as the
// knowledge engineer writes it. Texts are UTF-8 here; the archive converts
// them to its code page. Every item remembers the source line it came from
// (0 when it was read from an archive), so that findings can point at it.
// Entries keep the order in which the source lists them: that order is the
// insertion order of the archive's maps, which decides their stored order.

using CTextPairs = std::vector<std::pair<std::string, std::string>>;

struct CSourceProperty {
    std::string m_strKey;   // key in the concept's property map
    std::string m_strName;  // stored name, normally the key
    std::string m_strCaption;
    std::string m_strPrompt;
    std::string m_strText1;
    std::string m_strType;
    std::string m_strDefault;
    std::uint32_t m_nNumber1 = 0;
    std::uint32_t m_nNumber2 = 0;
    std::uint32_t m_nNumber3 = 0;
    std::uint32_t m_nNumber4 = 0;
    CTextPairs m_listAllowedValues;  // value -> carried text
    std::vector<std::string> m_listSources;
    int m_nLine = 0;
};

struct CSourceConcept {
    std::string m_strKey;
    std::string m_strName;
    std::uint32_t m_nParentNumber = 0;
    std::uint32_t m_nNumber = 0;
    std::string m_strCaption;
    std::string m_strText1;
    std::string m_strText2;
    std::vector<CSourceProperty> m_listProperties;
    int m_nLine = 0;
};

struct CSourceRule {
    std::string m_strKey;
    std::string m_strName;
    std::string m_strCondition;
    std::string m_strAction;
    std::uint32_t m_nNumber = 0;
    int m_nLine = 0;
    int m_nConditionLine = 0;
    int m_nActionLine = 0;
    // Where the condition's and the action's scalars start in the source text
    // (npos for an archive), so that a finding can name its column.
    std::size_t m_nConditionPos = std::string::npos;
    std::size_t m_nActionPos = std::string::npos;
};

// An element of a cluster's carried object lists: nothing, one of the
// cluster's own rules (the same object as in its rule map), or a value.
struct CSourceListItem {
    enum class Kind { Null, Rule, Value };
    Kind m_kind = Kind::Null;
    std::string m_strText;  // rule key or value text
    int m_nLine = 0;
};

struct CSourceCluster {
    std::string m_strKey;
    std::string m_strName;
    std::vector<CSourceListItem> m_list1;
    std::vector<CSourceListItem> m_list2;
    std::vector<CSourceRule> m_listRules;
    int m_nLine = 0;
};

struct CSourceInference {
    std::string m_strKey;
    std::string m_strName;
    std::vector<std::string> m_listClusters;
    int m_nLine = 0;
};

// The pictures of one concept. The archive key is the concept name followed
// by "--"; m_strKey holds the whole archive key.
struct CSourceImages {
    std::string m_strKey;
    std::vector<std::string> m_listFiles;
    int m_nLine = 0;
};

inline constexpr const char* kImageKeySuffix = "--";

struct CKbSource {
    std::string m_strFile;  // where it was read from, for findings
    std::string m_strText;  // the source as read (empty for an archive), for columns
    std::uint32_t m_nHeader1 = 0;
    std::uint32_t m_nHeader2 = 0;
    std::vector<CSourceInference> m_listInferences;
    std::vector<CSourceConcept> m_listConcepts;
    std::vector<CSourceCluster> m_listClusters;
    std::vector<CSourceImages> m_listImages;

    const CSourceConcept* FindConcept(const std::string& strKey) const;
    const CSourceCluster* FindCluster(const std::string& strKey) const;
    const CSourceInference* FindInference(const std::string& strKey) const;
};

const CSourceProperty* FindProperty(const CSourceConcept& kbConcept, const std::string& strKey);

struct CSourceSlot {
    std::string m_strKey;  // concept name + "-" + property name
    std::vector<std::string> m_listValues;
    int m_nLine = 0;
};

struct CSourceMemory {
    std::string m_strKey;
    std::string m_strName;
    std::vector<CSourceSlot> m_listSlots;
    int m_nLine = 0;
};

struct CWmSource {
    std::string m_strFile;
    std::vector<CSourceMemory> m_listMemories;
};
