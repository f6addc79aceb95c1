/*
 * Plays a scripted consultation: JSON lines become engine calls, and results become JSON lines. A
 * line goes through ParseScriptLine, then CConsultation::Check, then ConsultWarnings and finally
 * Run, which works on the document and prompt port that the consultation refers to but does not
 * own. Script text is UTF-8 and the knowledge base holds Windows-1256, so names are converted on
 * the way in and again on the way out. Output, including the rule trace, goes through
 * PrintConsultLine, which keeps it to one object per line.
 */
#include "KbConsultation.h"

#include <iostream>

#include "engine/Engine.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/StringList.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Utf8(const std::string& strCp1256) {
    return Cp1256::ToUtf8(strCp1256);
}
std::string Cp1256Text(const std::string& strUtf8) {
    return Cp1256::FromUtf8(strUtf8);
}

// A null entry becomes an empty string instead of being skipped, so positions in the array match
// those in the slot.
Json ValuesOf(const CValueList& slot) {
    Json values = Json::array();
    for (std::size_t n = 0; n < slot.GetSize(); ++n) {
        const CValue* pValue = slot.GetValue(n);
        values.push_back(Utf8(pValue ? pValue->GetText() : std::string()));
    }
    return values;
}

// Gives [[key, [value, ...]], ...]. Without a working memory the result is an empty array, and an
// entry that is not a value list is shown with no values.
Json WorkingMemoryOf(const CZenkorDoc& doc) {
    Json slots = Json::array();
    if (doc.m_pWorkingMemory) {
        for (const auto& assoc : *doc.m_pWorkingMemory) {
            auto* pSlot = dynamic_cast<const CValueList*>(assoc.value);
            slots.push_back(
                Json::array({Utf8(assoc.key), pSlot ? ValuesOf(*pSlot) : Json::array()}));
        }
    }
    return slots;
}

// Nests one level deeper than the working memory: [[concept, [[property, [value, ...]], ...]],
// ...]. An entry of an unexpected type keeps its name but gets an empty array.
Json AskableOf(const CZenkorDoc& doc) {
    Json concepts = Json::array();
    for (const auto& conceptAssoc : doc.m_mapAskable) {
        Json properties = Json::array();
        if (auto* pConcept = dynamic_cast<const CConcept*>(conceptAssoc.value)) {
            for (const auto& propertyAssoc : pConcept->m_mapProperties) {
                Json values = Json::array();
                if (auto* pProperty = dynamic_cast<const CProperty*>(propertyAssoc.value))
                    for (const auto& valueAssoc : pProperty->m_mapAllowedValues)
                        values.push_back(Utf8(valueAssoc.key));
                properties.push_back(Json::array({Utf8(propertyAssoc.key), values}));
            }
        }
        concepts.push_back(Json::array({Utf8(conceptAssoc.key), properties}));
    }
    return concepts;
}

}  // namespace

void PrintConsultLine(const nlohmann::ordered_json& line) {
    std::cout << line.dump() << '\n';
    // Flushed per line so that a program driving the tool through a pipe sees each result at once,
    // not when the buffer fills.
    std::cout.flush();
}

const char* ConsultKindName(PromptKind kind) {
    switch (kind) {
        case PromptKind::List:
            return "list";
        case PromptKind::Date:
            return "date";
        case PromptKind::Text:
            return "text";
    }
    // Reached only for a value outside the listed kinds. With no default case, the compiler can
    // still warn when a new kind is not handled.
    return "text";
}

void CTraceObserver::OnRuleFired(const CCluster* pCluster, const CRule& rule,
                                 const std::string& strExpression, bool bHeld) {
    // The expression is the text the engine passes, and "held" tells whether it was true. A null
    // cluster gives an empty name, so the keys stay the same on every line.
    Json line = Json::object();
    line["cluster"] = Utf8(pCluster ? pCluster->m_strName : std::string());
    line["rule"] = Utf8(rule.m_strName);
    line["expression"] = Utf8(strExpression);
    line["held"] = bHeld;
    PrintConsultLine(line);
}

// Only looks names up and changes nothing in the document. Messages quote the script's own UTF-8
// text, while lookups use the converted name.
std::vector<std::string> ConsultWarnings(const CZenkorDoc& doc,
                                         const std::vector<std::string>& line) {
    std::vector<std::string> listWarnings;
    // Converts each argument to Windows-1256 and back; a character that cannot be stored comes
    // back different. Element 0 is the command and is skipped.
    for (std::size_t n = 1; n < line.size(); ++n)
        if (Utf8(Cp1256Text(line[n])) != line[n])
            listWarnings.push_back("\"" + line[n] +
                                   "\" holds a character that Windows-1256 cannot store (it would "
                                   "be read as '?')");
    if (line.empty())
        return listWarnings;
    const std::string& command = line[0];
    auto name = [&](std::size_t n) { return Cp1256Text(line[n]); };
    if (command == "infer" && line.size() == 2) {
        if (!doc.m_mapInferences.Find(name(1)))
            listWarnings.push_back("no inference \"" + line[1] + "\"");
    } else if (command == "collect" && line.size() == 3) {
        if (!doc.m_mapClusters.Find(name(1)))
            listWarnings.push_back("no cluster \"" + line[1] + "\"");
    } else if (command == "removematching" && line.size() == 3) {
        // A pattern: some slot key of the knowledge base must hold it after its first byte.
        const std::string strPattern = name(1) + "-" + name(2);
        // The search starts at index 1 of "concept-property". For the key "Crop-Name", arguments
        // "rop" and "Na" give "rop-Na", found at index 1; "Crop" and "Na" give "Crop-Na", which
        // would match only at index 0 and so draws a warning.
        bool bMatches = false;
        for (const auto& conceptAssoc : doc.m_mapConcepts)
            if (auto* pConcept = dynamic_cast<const CConcept*>(conceptAssoc.value))
                for (const auto& propertyAssoc : pConcept->m_mapProperties)
                    bMatches = bMatches ||
                               (conceptAssoc.key + "-" + propertyAssoc.key).find(strPattern, 1) !=
                                   std::string::npos;
        if (!bMatches)
            listWarnings.push_back("no slot of the knowledge base matches \"" + line[1] + "-" +
                                   line[2] + "\"");
    } else if ((command == "get" || command == "assign" || command == "remove") &&
               line.size() >= 3) {
        // The property is looked up only once the concept is found, so a wrong concept name gives
        // one warning, not two. The value given to assign or remove is not compared with the
        // allowed values.
        CConcept* pConcept = nullptr;
        if (!doc.m_mapConcepts.Lookup(name(1), pConcept) || !pConcept)
            listWarnings.push_back("no concept \"" + line[1] + "\"");
        else if (!pConcept->m_mapProperties.Find(name(2)))
            listWarnings.push_back("concept \"" + line[1] + "\" has no property \"" + line[2] +
                                   "\"");
    }
    return listWarnings;
}

bool CConsultation::Check(const std::vector<std::string>& line, std::string& strError) {
    // Pairs of name and argument count; "remove" has two rows because it takes either a whole slot
    // or one value. The rows must match the branches of Run, since the consult loop relies on this
    // check and ignores Run's result.
    static const std::pair<const char*, std::size_t> kCommands[] = {
        {"answer", 1}, {"cancel", 0},         {"infer", 1}, {"assign", 3},       {"remove", 2},
        {"remove", 3}, {"removematching", 2}, {"new", 0},   {"clearaskable", 0}, {"get", 2},
        {"wm", 0},     {"collect", 2}};
    const std::string command = line.empty() ? std::string() : line[0];
    const std::size_t nArgs = line.empty() ? 0 : line.size() - 1;
    // Name and count must match together: ["get", "A"] has one argument where the row wants two,
    // so it is reported as unknown command "get" with 1 argument(s).
    for (const auto& [pszName, nWanted] : kCommands)
        if (command == pszName && nArgs == nWanted)
            return true;
    strError = command.empty() ? "an empty command"
                               : "unknown command \"" + command + "\" with " +
                                     std::to_string(nArgs) + " argument(s)";
    return false;
}

bool CConsultation::Run(const std::vector<std::string>& line, std::string& strError) {
    // The conditional yields a temporary string, which the reference keeps alive until the
    // function returns.
    const std::string& command = line.empty() ? std::string() : line[0];
    // Indexes without a bounds check, so a branch may call it only after testing nArgs.
    auto arg = [&](std::size_t n) { return Cp1256Text(line[n]); };
    // Subtracts nothing for an empty line, as 0 - 1 would wrap to a huge unsigned count.
    std::size_t nArgs = line.size() - (line.empty() ? 0 : 1);
    if (command == "answer" && nArgs == 1) {
        // Only queues the answer. No script line is read while an inference runs, so answers must
        // stand in the script before the infer line that needs them.
        m_port.QueueAnswer(arg(1));
    } else if (command == "cancel" && nArgs == 0) {
        m_port.QueueCancel();
    } else if (command == "infer" && nArgs == 1) {
        RunInference(m_doc, arg(1));
    } else if (command == "assign" && nArgs == 3) {
        AssignValue(m_doc, arg(1), arg(2), arg(3));
    } else if (command == "remove" && nArgs == 2) {
        RemoveValues(m_doc, arg(1), arg(2));
    } else if (command == "remove" && nArgs == 3) {
        RemoveValue(m_doc, arg(1), arg(2), arg(3));
    } else if (command == "removematching" && nArgs == 2) {
        RemoveValuesMatching(m_doc, arg(1), arg(2));
    } else if (command == "new" && nArgs == 0) {
        m_doc.NewWorkingMemory();
    } else if (command == "clearaskable" && nArgs == 0) {
        m_doc.ClearAskable();
    } else if (command == "get" && nArgs == 2) {
        CStringList values;
        GetValues(m_doc, arg(1), arg(2), values);
        Json list = Json::array();
        for (const auto& value : values) list.push_back(Utf8(value));
        PrintConsultLine(Json{{"get", list}});
    } else if (command == "wm" && nArgs == 0) {
        PrintConsultLine(Json{{"wm", WorkingMemoryOf(m_doc)}});
    } else if (command == "collect" && nArgs == 2) {
        CollectConditionValues(m_doc, arg(1), arg(2));
        // Prints the document's whole askable map, not just what this call added; a script that
        // wants one cluster alone uses clearaskable first.
        PrintConsultLine(Json{{"askable", AskableOf(m_doc)}});
    } else {
        strError = command.empty() ? "an empty command"
                                   : "unknown command \"" + command + "\" with " +
                                         std::to_string(nArgs) + " argument(s)";
        return false;
    }
    return true;
}

// An empty line counts as blank. The "\r" matters for scripts with CRLF endings, where getline
// leaves it in the text.
bool IsBlankScriptLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool ParseScriptLine(const std::string& text, std::vector<std::string>& line,
                     std::string& strError) {
    // The false argument turns off exceptions, so bad input comes back as a discarded value to
    // test for.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        strError = "not valid JSON";
        return false;
    }
    if (!json.is_array()) {
        strError = "not a JSON array";
        return false;
    }
    // The caller reuses one vector for all lines, so the previous line's strings must go first.
    line.clear();
    // On a false return, line may hold the strings before the bad element and must not be used. An
    // empty array "[]" succeeds with an empty line, which Check then refuses.
    for (const auto& item : json) {
        if (!item.is_string()) {
            strError = "an element is not a string";
            return false;
        }
        line.push_back(item.get<std::string>());
    }
    return true;
}
