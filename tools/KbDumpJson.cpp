/*
 * Turns a loaded document into an ordered JSON tree, section by section, keeping what it finds in
 * the order it finds it. Texts pass through Utf8 on their way into the tree, since the document
 * holds them in code page 1256. Objects that a cluster refers to through pointer lists are not
 * expanded but shown as class and index, for which KnowledgeBaseJson first builds a CReferences
 * from the document's object pool. The document's maps hold base pointers, so each loop over one
 * casts to the class that map is taken to hold.
 */
#include "KbDumpJson.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Doc2.h"
#include "kb/ImageOb.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WMemory.h"
#include "kb/ZenkorDoc.h"

namespace {

using Json = nlohmann::ordered_json;

// The JSON library throws when it prints a string that is not valid UTF-8, so a text added without
// this call can fail much later, at the dump and not where it was added.
std::string Utf8(const std::string& strCp1256) {
    return Cp1256::ToUtf8(strCp1256);
}

// Starts from an explicit array so that an empty list prints as [] and not as null.
Json TextList(const CStringList& list) {
    Json out = Json::array();
    for (const auto& str : list) out.push_back(Utf8(str));
    return out;
}

// References in the object lists show the object's class and load-table index.
class CReferences {
  public:
    // Reads the pool once, so objects added to it afterwards are unknown here. If the pool lists
    // one object twice, emplace keeps the first index.
    explicit CReferences(const CObjectPool& pool) {
        m_indexes.reserve(pool.GetCount());
        for (const auto& item : pool.Items()) m_indexes.emplace(item.pObject, item.nLoadIndex);
    }
    // A null pointer becomes a JSON null, which keeps its place in a list. An object that the pool
    // does not hold still gets its class name, with index 0.
    Json Of(const CObject* pObject) const {
        if (pObject == nullptr)
            return nullptr;
        auto it = m_indexes.find(pObject);
        Json ref = Json::object();
        ref["class"] =
            pObject->GetRuntimeClass() ? pObject->GetRuntimeClass()->m_lpszClassName : "";
        ref["index"] = it == m_indexes.end() ? 0u : it->second;
        return ref;
    }
    Json List(const CObList& list) const {
        Json out = Json::array();
        for (const CObject* p : list) out.push_back(Of(p));
        return out;
    }

  private:
    std::unordered_map<const CObject*, std::uint32_t> m_indexes;
};

// The map key and the object's own name are printed side by side, so a difference between the two
// stays visible.
Json PropertyJson(const std::string& strKey, const CProperty& p) {
    Json allowed = Json::array();
    // Json::array keeps the pair a two-element list, where bare braces leave the library to choose
    // between an array and an object.
    for (const auto& [value, text] : p.m_mapAllowedValues)
        allowed.push_back(Json::array({Utf8(value), Utf8(text)}));
    return Json{{"key", Utf8(strKey)},
                {"name", Utf8(p.m_strName)},
                {"caption", Utf8(p.m_strCaption)},
                {"prompt", Utf8(p.m_strPrompt)},
                {"text1", Utf8(p.m_strText1)},
                {"type", Utf8(p.GetType())},
                {"default", Utf8(p.m_strDefault)},
                {"number1", p.m_nNumber1},
                {"number2", p.m_nNumber2},
                {"number3", p.m_nNumber3},
                {"number4", p.m_nNumber4},
                {"allowed", allowed},
                {"sources", TextList(p.m_listSources)}};
}

}  // namespace

// The sections appear in the order in which they are assigned to the result, so moving a block
// changes the output.
nlohmann::ordered_json KnowledgeBaseJson(const CZenkorDoc& doc) {
    CReferences refs(doc.GetObjectPool());
    Json out = Json::object();
    out["header1"] = doc.m_nHeader1;
    out["header2"] = doc.m_nHeader2;

    Json inferences = Json::array();
    for (const auto& [key, pObject] : doc.m_mapInferences) {
        // The cast is unchecked: the map must hold inferences and nothing else. The same holds for
        // the casts in the loops below.
        const auto* p = static_cast<const CInference*>(pObject);
        inferences.push_back(Json{{"key", Utf8(key)},
                                  {"name", Utf8(p->m_strName)},
                                  {"clusters", TextList(p->m_listClusters)}});
    }
    out["inferences"] = inferences;

    Json concepts = Json::array();
    for (const auto& [key, pObject] : doc.m_mapConcepts) {
        const auto* p = static_cast<const CConcept*>(pObject);
        Json properties = Json::array();
        for (const auto& [strProperty, pProperty] : p->m_mapProperties)
            properties.push_back(
                PropertyJson(strProperty, *static_cast<const CProperty*>(pProperty)));
        concepts.push_back(Json{{"key", Utf8(key)},
                                {"name", Utf8(p->m_strName)},
                                {"parent", p->m_nParentNumber},
                                {"number", p->m_nNumber},
                                {"caption", Utf8(p->m_strCaption)},
                                {"text1", Utf8(p->m_strText1)},
                                {"text2", Utf8(p->m_strText2)},
                                {"properties", properties}});
    }
    out["concepts"] = concepts;

    Json clusters = Json::array();
    for (const auto& [key, pObject] : doc.m_mapClusters) {
        const auto* p = static_cast<const CCluster*>(pObject);
        Json rules = Json::array();
        for (const auto& [strRule, pRuleObject] : p->m_mapRules) {
            const auto* pRule = static_cast<const CRule*>(pRuleObject);
            rules.push_back(Json{{"key", Utf8(strRule)},
                                 {"name", Utf8(pRule->m_strName)},
                                 {"number", pRule->m_nNumber},
                                 {"condition", Utf8(pRule->GetCondition())},
                                 {"action", Utf8(pRule->GetAction())}});
        }
        // The two lists are written as references, while the rules, which the cluster holds by
        // key, are written out in full.
        clusters.push_back(Json{{"key", Utf8(key)},
                                {"name", Utf8(p->m_strName)},
                                {"list1", refs.List(p->m_list1)},
                                {"list2", refs.List(p->m_list2)},
                                {"rules", rules}});
    }
    out["clusters"] = clusters;

    Json images = Json::array();
    for (const auto& [key, pObject] : doc.m_mapImages) {
        const auto* p = static_cast<const CImageOb*>(pObject);
        images.push_back(Json{{"key", Utf8(key)}, {"files", TextList(p->m_listStrings)}});
    }
    out["images"] = images;
    return out;
}

// A slot becomes a pair of its name and a list of its values: slot "s" with the values x and y
// gives ["s", ["x", "y"]].
nlohmann::ordered_json WorkingMemoryJson(const CDoc2& doc) {
    Json memories = Json::array();
    for (const auto& [key, pObject] : doc.m_mapMemories) {
        const auto* p = static_cast<const CWMemory*>(pObject);
        Json slots = Json::array();
        // A memory without a slot map prints the same empty list as one whose map is empty.
        if (p->m_pSlots != nullptr) {
            for (const auto& [strSlot, pListObject] : *p->m_pSlots) {
                const auto* pList = static_cast<const CValueList*>(pListObject);
                Json values = Json::array();
                for (std::size_t i = 0; i < pList->GetSize(); ++i)
                    values.push_back(Utf8(pList->GetValue(i)->GetText()));
                slots.push_back(Json::array({Utf8(strSlot), values}));
            }
        }
        memories.push_back(
            Json{{"key", Utf8(key)}, {"name", Utf8(p->m_strName)}, {"slots", slots}});
    }
    // The braces hold one pair that begins with a string, so the library builds an object with the
    // key "memories".
    return Json{{"memories", memories}};
}
