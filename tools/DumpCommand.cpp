// fulbex-kb dump: a knowledge base or a working-memory file as JSON, shown as read.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "CommandTable.h"
#include "KbSourceLoad.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Doc2.h"
#include "kb/ImageOb.h"
#include "kb/OutputFile.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WMemory.h"
#include "kb/ZenkorDoc.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitFailure = 2;
constexpr int kExitUsage = 64;
constexpr const char* kUsage = "[--wm] [--yaml] [-o OUT] FILE";

enum class EDumpFormat { KnowledgeBase, WorkingMemory };

struct CDumpOptions {
    EDumpFormat format = EDumpFormat::KnowledgeBase;
    bool bYaml = false;  // the readable source form instead of JSON
    std::string strPath;
    std::string strOut;  // -o FILE: written whole there instead of stdout
};

// Flags first, then exactly one file. Returns false on anything else.
bool ParseArguments(const std::vector<std::string>& args, CDumpOptions& options) {
    bool bHavePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" && i + 1 < args.size() && options.strOut.empty() && !args[i + 1].empty()) {
            options.strOut = args[++i];
        } else if (arg == "--wm") {
            options.format = EDumpFormat::WorkingMemory;
        } else if (arg == "--yaml") {
            options.bYaml = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return false;
        } else if (!bHavePath) {
            options.strPath = arg;
            bHavePath = true;
        } else {
            return false;
        }
    }
    return bHavePath;
}

std::string Utf8(const std::string& strCp1256) {
    return Cp1256::ToUtf8(strCp1256);
}

Json TextList(const CStringList& list) {
    Json out = Json::array();
    for (const auto& str : list) out.push_back(Utf8(str));
    return out;
}

// References in the object lists show the object's class and load-table index.
class CReferences {
  public:
    explicit CReferences(const CObjectPool& pool) {
        m_indexes.reserve(pool.GetCount());
        for (const auto& item : pool.Items()) m_indexes.emplace(item.pObject, item.nLoadIndex);
    }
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

Json PropertyJson(const std::string& strKey, const CProperty& p) {
    Json allowed = Json::array();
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

Json KnowledgeBaseJson(const CZenkorDoc& doc) {
    CReferences refs(doc.GetObjectPool());
    Json out = Json::object();
    out["header1"] = doc.m_nHeader1;
    out["header2"] = doc.m_nHeader2;

    Json inferences = Json::array();
    for (const auto& [key, pObject] : doc.m_mapInferences) {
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

Json WorkingMemoryJson(const CDoc2& doc) {
    Json memories = Json::array();
    for (const auto& [key, pObject] : doc.m_mapMemories) {
        const auto* p = static_cast<const CWMemory*>(pObject);
        Json slots = Json::array();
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
    return Json{{"memories", memories}};
}

// Opens the file into the document; on failure prints the document's message alone.
bool Open(CDocument& doc, const std::string& strPath) {
    if (doc.OnOpenDocument(strPath))
        return true;
    std::cerr << doc.GetOpenMessage() << '\n';
    return false;
}

// A source is read and built exactly as `build` would, then read back from the bytes
// its archive would hold, so that the JSON is that of the archive, in the program's
// order. A source `build` refuses gives its faults and nothing else.
template <class TSource, class TDoc, class TReadBuild>
bool OpenSource(TDoc& doc, const std::string& strPath, TReadBuild readBuild) {
    TSource source;
    TDoc built;
    std::vector<CSourceError> listErrors;
    const bool bBuilt = readBuild(strPath, source, built, listErrors).bBuilt;
    for (const CSourceError& error : listErrors) std::cerr << error.Format() << '\n';
    if (!bBuilt || !listErrors.empty())
        return false;
    if (doc.OpenFromBytes(built.StoreToBytes(), strPath))
        return true;
    std::cerr << doc.GetOpenMessage() << '\n';
    return false;
}

bool OpenKb(CZenkorDoc& doc, const std::string& strPath) {
    if (!IsSourcePath(strPath))
        return Open(doc, strPath);
    return OpenSource<CKbSource>(doc, strPath,
                                 [](auto&&... args) { return ReadBuildKbSource(args...); });
}

bool OpenWm(CDoc2& doc, const std::string& strPath) {
    if (!IsSourcePath(strPath))
        return Open(doc, strPath);
    return OpenSource<CWmSource>(doc, strPath,
                                 [](auto&&... args) { return ReadBuildWmSource(args...); });
}

// The dump on stdout, or put whole in place at strOut (never one of the files read).
int Emit(const std::string& strText, const CDumpOptions& options) {
    if (options.strOut.empty()) {
        std::cout << strText;
        std::cout.flush();
        return std::cout ? 0 : kExitFailure;
    }
    COutputFile output(options.strOut, {options.strPath});
    if (!output.WriteWhole(std::string_view(strText))) {
        std::cerr << options.strOut << ": " << output.GetError() << "; nothing written\n";
        return kExitFailure;
    }
    return 0;
}

int RunDump(const std::vector<std::string>& args) {
    CDumpOptions options;
    if (!ParseArguments(args, options)) {
        std::cerr << "usage: fulbex-kb dump " << kUsage << "\n";
        return kExitUsage;
    }
    if (options.bYaml) {
        std::string strText;
        const int nStatus =
            DumpAsYaml(options.strPath, options.format == EDumpFormat::WorkingMemory, strText);
        return nStatus != 0 ? nStatus : Emit(strText, options);
    }
    Json out;
    if (options.format == EDumpFormat::WorkingMemory) {
        CDoc2 doc;
        if (!OpenWm(doc, options.strPath))
            return kExitFailure;
        out = WorkingMemoryJson(doc);
    } else {
        CZenkorDoc doc;
        if (!OpenKb(doc, options.strPath))
            return kExitFailure;
        out = KnowledgeBaseJson(doc);
    }
    return Emit(out.dump(1) + "\n", options);
}

const bool registered = RegisterCommand(
    "dump", kUsage, &RunDump,
    "Prints an archive (or a source) as JSON, or with --yaml as a UTF-8 source that builds\n"
    "back to the same bytes; -o OUT writes it there whole instead.");

}  // namespace
