#include "KbLint.h"

#include "KbLintCoverage.h"
#include "KbLintNotation.h"
#include "KbSourcePosition.h"
#include "LintText.h"
#include "engine/Action.h"
#include "engine/Notation.h"
#include "engine/SystemNames.h"
#include "kb/ImageOb.h"
#include "kb/PropertyTypes.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <set>

namespace {

// "nominal, string, real, integer, date, Multi-Value"
std::string TypeNames() {
    // Built from the type table, so the error message in LintConcept follows a change to that
    // table. The separator is left out while the text is still empty, which is before the first
    // name.
    std::string strNames;
    for (const CPropertyType& type : kPropertyTypes)
        strNames.append(strNames.empty() ? "" : ", ").append(type.strName);
    return strNames;
}

// Compares with four fixed characters instead of calling isspace, whose result is undefined for a
// negative char, as the bytes of non-ASCII text can be.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Keeps the half-open range from nBegin to nEnd: " a b " gives 1 and 4, hence "a b". For a text of
// blanks alone the two meet and the result is empty.
std::string Trim(const std::string& str) {
    std::size_t nBegin = 0, nEnd = str.size();
    while (nBegin < nEnd && IsBlank(str[nBegin])) ++nBegin;
    while (nEnd > nBegin && IsBlank(str[nEnd - 1])) --nEnd;
    return str.substr(nBegin, nEnd - nBegin);
}

// Removes blanks and line ends inside the text as well as at its ends, so "plant . age" becomes
// "plant.age". Unlike Trim it leaves tabs in place.
std::string StripBlanks(const std::string& str) {
    std::string strOut;
    for (char c : str)
        if (c != ' ' && c != '\r' && c != '\n')
            strOut += c;
    return strOut;
}

// The comparison is exact, so "user" does not count as "User".
bool HasSource(const CSourceProperty& property, const char* pszSource) {
    return std::find(property.m_listSources.begin(), property.m_listSources.end(), pszSource) !=
           property.m_listSources.end();
}

// Compares the value and not the text shown beside it. An empty list gives false, so a caller that
// takes an empty list to mean no restriction must test for that first, as LintValue does.
bool IsAllowed(const CSourceProperty& property, const std::string& strValue) {
    for (const auto& [strAllowed, strText] : property.m_listAllowedValues)
        if (strAllowed == strValue)
            return true;
    return false;
}

// Decided by the type alone. Whether a default or a rule supplies the value is tested by
// LintCondition.
bool AsksFor(const CSourceProperty& property) {
    return AskedAs(property.m_strType) != EAskedAs::Never;
}

// Keeps references to the source and the options, so both must outlive it. One object serves one
// Run: the sets and the findings are not cleared, and a second call would report everything again.
class CLinter {
  public:
    CLinter(const CKbSource& source, const CLintOptions& options)
        : m_source(source), m_options(options), m_trial(source) {}

    // The two collecting steps must come first, because LintCondition reads their sets; with empty
    // sets it would skip its checks on what the diagnosis asks for. The order of the later steps
    // shows in the result among findings on the same line.
    std::vector<CLintFinding> Run() {
        CollectDiagnosisClusters();
        CollectAssignedProperties();
        for (const CSourceConcept& kbConcept : m_source.m_listConcepts) LintConcept(kbConcept);
        LintCaptions();
        for (const CSourceCluster& cluster : m_source.m_listClusters)
            for (const CSourceRule& rule : cluster.m_listRules) {
                // Built once per rule, so that findings on its condition and on its action name
                // the same place.
                const std::string strWhere =
                    "cluster " + Quoted(cluster.m_strKey) + " rule " + Quoted(rule.m_strKey);
                LintCondition(cluster, rule, strWhere);
                LintAction(rule, strWhere);
            }
        for (const CSourceInference& inference : m_source.m_listInferences)
            for (const std::string& strCluster : inference.m_listClusters)
                if (!m_source.FindCluster(strCluster))
                    Add(CLintFinding::Level::Error, inference.m_nLine,
                        "inference " + Quoted(inference.m_strKey),
                        "names the cluster " + Quoted(strCluster) +
                            ", which does not exist: a run stops there");
        LintReachability();
        LintImages();
        LintScreenNames();
        LintConfirmation();
        LintConfirmationDeadEnds(m_source, m_listFindings);
        LintUnreadPhenomena(m_source, m_listFindings);
        LintPestCoverage(m_source, m_listFindings);
        LintMaterialPrefixes(m_source, m_listFindings);
        LintWaitingPeriods(m_source, m_listFindings);
        LintSafetyAdvice(m_source, m_listFindings);
        LintSignLengths(m_source, m_listFindings);
        std::stable_sort(m_listFindings.begin(), m_listFindings.end(),
                         [](const CLintFinding& a, const CLintFinding& b) {
                             // Findings about the whole knowledge base come last.
                             const int nA = a.m_nLine ? a.m_nLine : INT_MAX;
                             const int nB = b.m_nLine ? b.m_nLine : INT_MAX;
                             return nA < nB;
                         });
        return m_listFindings;
    }

  private:
    // For findings known to the line but not to the column. Those with a byte offset into a
    // condition or action go through AddAt.
    void Add(CLintFinding::Level level, int nLine, const std::string& strWhere,
             const std::string& strMessage) {
        m_listFindings.push_back({level, nLine, strWhere, strMessage});
    }

    // Null stands for a missing concept as well as a missing property. A caller that must tell
    // them apart also asks FindConcept, as LintAction does.
    const CSourceProperty* Lookup(const std::string& strConcept, const std::string& strProperty) {
        const CSourceConcept* pConcept = m_source.FindConcept(strConcept);
        return pConcept ? FindProperty(*pConcept, strProperty) : nullptr;
    }
    const CSourceProperty* Lookup(const CSystemSlot& slot) {
        return Lookup(std::string(slot.strConcept), std::string(slot.strProperty));
    }

    // Walks the whole list and does not stop at a match: with one caption on the second and fifth
    // concept it returns the fifth. A null result means that no concept has the caption.
    const CSourceConcept* ConceptByCaption(const std::string& strCaption) {
        const CSourceConcept* pFound = nullptr;
        for (const CSourceConcept& kbConcept : m_source.m_listConcepts)
            if (kbConcept.m_strCaption == strCaption)
                pFound = &kbConcept;  // the caption index keeps the later one
        return pFound;
    }

    // The clusters that the diagnosis screen runs while the grower picks symptoms.
    void CollectDiagnosisClusters() {
        // An inference that does not exist adds nothing here; LintScreenNames reports it.
        for (std::string_view strInference : {kInferencePredict, kInferenceConfirm})
            if (const CSourceInference* pInference =
                    m_source.FindInference(std::string(strInference)))
                for (const std::string& strCluster : pInference->m_listClusters)
                    m_setDiagnosisClusters.insert(strCluster);
        // Added even when no inference lists it, because the confirmation phase reads this cluster
        // by its name. The same constant serves as the name of the inference and as the key of the
        // cluster.
        m_setDiagnosisClusters.insert(std::string(kInferenceConfirm));
    }

    // Slots that some rule concludes; such a value is not the grower's to give.
    void CollectAssignedProperties() {
        // Rules of all clusters count, not just those the diagnosis runs. The key made by SlotKey
        // must be the same text as the concept, '-' and property that LintCondition joins for its
        // lookup.
        for (const CSourceCluster& cluster : m_source.m_listClusters)
            for (const CSourceRule& rule : cluster.m_listRules) {
                for (const CActionTarget& target : ReadActionTargets(rule.m_strAction))
                    m_setAssigned.insert(SlotKey(target.strConcept, target.strProperty));
            }
    }

    // Tests names against the notation in which rules refer to them. The checks are independent,
    // so one property can get several findings.
    void LintConcept(const CSourceConcept& kbConcept) {
        const std::string strConcept = "concept " + Quoted(kbConcept.m_strKey);
        // A reference is split at the first '.' after its '@', so with a concept named "a.b" the
        // text "@a.b.c" is read as concept "a". Blanks do not survive either, since they are
        // stripped before the lookup.
        if (kbConcept.m_strKey.find('.') != std::string::npos ||
            kbConcept.m_strKey.find_first_of(" \t\r\n") != std::string::npos)
            Add(CLintFinding::Level::Error, kbConcept.m_nLine, strConcept,
                "a concept name with a blank or a '.' cannot be referred to in a rule");
        for (const CSourceProperty& property : kbConcept.m_listProperties) {
            const std::string strWhere = strConcept + " property " + Quoted(property.m_strKey);
            if (FindPropertyType(property.m_strType) == nullptr)
                Add(CLintFinding::Level::Error, property.m_nLine, strWhere,
                    "type " + Quoted(property.m_strType) + " is not one of " + TypeNames());
            // Finds the first such character only, so a name gets one finding however many it
            // holds: "leaf-color*" is reported for '-'.
            const std::size_t nBad = property.m_strKey.find_first_of("=><+-%&|*/)!.( \t\r\n;,");
            if (nBad != std::string::npos)
                Add(CLintFinding::Level::Error, property.m_nLine, strWhere,
                    std::string("the name holds '") + property.m_strKey[nBad] +
                        "', which ends a property name in a rule");
            // Compares each pair of names within the concept and puts the finding on the shorter
            // one. With "age" and "age_unit", replacing "@x.age" would also change the start of
            // "@x.age_unit". Requiring the other name to be longer leaves equal names out.
            for (const CSourceProperty& other : kbConcept.m_listProperties)
                if (&other != &property && other.m_strKey.size() > property.m_strKey.size() &&
                    other.m_strKey.compare(0, property.m_strKey.size(), property.m_strKey) == 0)
                    Add(CLintFinding::Level::Error, property.m_nLine, strWhere,
                        "the name is the beginning of " + Quoted(other.m_strKey) +
                            " of the same concept: a reference to it is also replaced inside "
                            "references to " +
                            Quoted(other.m_strKey));
            // An empty list of allowed values is no finding by itself, since LintValue then
            // accepts whatever is written. It matters here because the grower has to choose from
            // it.
            if (HasSource(property, "User") && property.m_listAllowedValues.empty())
                Add(CLintFinding::Level::Warning, property.m_nLine, strWhere,
                    "the grower may pick this property but it has no allowed values to pick");
        }
    }

    void LintCaptions() {
        std::map<std::string, const CSourceConcept*> mapFirst;
        for (const CSourceConcept& kbConcept : m_source.m_listConcepts) {
            // Concepts without a caption are left out, or they would be reported as sharing an
            // empty one.
            if (kbConcept.m_strCaption.empty())
                continue;
            // emplace does not overwrite, so the map keeps the first concept with a caption. Three
            // concepts with the same caption give two findings, both naming the first.
            auto [it, bNew] = mapFirst.emplace(kbConcept.m_strCaption, &kbConcept);
            if (!bNew)
                Add(CLintFinding::Level::Error, kbConcept.m_nLine,
                    "concept " + Quoted(kbConcept.m_strKey),
                    "the caption " + Quoted(kbConcept.m_strCaption) + " is also the caption of " +
                        Quoted(it->second->m_strKey) +
                        ": the screens reach only one of them through it");
        }
    }

    // Reads a condition the way the engine does: references, then for nominal and
    // "Multi-Value" properties the operator and the quoted value.
    void LintCondition(const CSourceCluster& cluster, const CSourceRule& rule,
                       const std::string& strWhere) {
        const std::string& strText = rule.m_strCondition;
        const int nLine = rule.m_nConditionLine;
        // bDiagnosis turns on the checks on asking the grower. bConfirm raises a blank inside a
        // name from warning to error, because in that cluster the clause is passed over.
        const bool bDiagnosis = m_setDiagnosisClusters.count(cluster.m_strKey) > 0;
        const bool bConfirm = cluster.m_strKey == kInferenceConfirm;
        // The condition as a whole comes first, with one m_trial reused from rule to rule. These
        // findings carry a byte offset and so go through AddAt, while the loop below looks at
        // single references and reports at the condition's line.
        for (const CNotationFinding& finding : CheckCondition(m_source, strText, m_trial))
            AddAt(finding.bError, rule, true, finding.nOffset, strWhere, finding.strMessage);
        for (std::size_t nAt = strText.find('@'); nAt != std::string::npos;
             nAt = strText.find('@', nAt + 1)) {
            const std::size_t nDot = strText.find('.', nAt);
            if (nDot == std::string::npos) {
                Add(CLintFinding::Level::Error, nLine, strWhere,
                    "condition: '@' without a '.' after it");
                // If no '.' follows this '@', none follows a later one either, so there is no
                // readable reference left and the loop can end.
                return;
            }
            // The name runs up to an operator, a quote, the next '@' or the end of the text. In
            // "@plant.age>30" the '.' is at 6 and the '>' at 10, which gives "age". Blanks do not
            // end it, so they stay in the raw name for the test below.
            std::size_t nEnd = nDot + 1;
            while (nEnd < strText.size() && !IsConditionOperator(strText[nEnd]) &&
                   strText[nEnd] != '"' && strText[nEnd] != '@')
                ++nEnd;
            const std::string strRawConcept = strText.substr(nAt + 1, nDot - nAt - 1);
            const std::string strRawProperty = strText.substr(nDot + 1, nEnd - nDot - 1);
            const std::string strConcept = StripBlanks(strRawConcept);
            const std::string strProperty = StripBlanks(strRawProperty);
            const std::string strToken = "@" + strConcept + "." + strProperty;
            // Any difference between raw and stripped names means a blank was there: "@plant.age
            // >30" gives "age " against "age". The checks that follow use the stripped names, so a
            // blank does not also cause a finding about a missing property.
            if (strConcept != strRawConcept || strProperty != strRawProperty)
                Add(bConfirm ? CLintFinding::Level::Error : CLintFinding::Level::Warning, nLine,
                    strWhere,
                    "condition: a blank inside " + Quoted(strToken) +
                        " or before its operator: the confirmation phase reads the name with "
                        "the blank and passes the clause over");
            const CSourceConcept* pConcept = m_source.FindConcept(strConcept);
            if (!pConcept) {
                Add(CLintFinding::Level::Error, nLine, strWhere,
                    "condition: " + Quoted(strToken) + " names the concept " + Quoted(strConcept) +
                        ", which does not exist");
                continue;
            }
            const CSourceProperty* pProperty = FindProperty(*pConcept, strProperty);
            if (!pProperty) {
                Add(CLintFinding::Level::Error, nLine, strWhere,
                    "condition: " + Quoted(strToken) + " names the property " +
                        Quoted(strProperty) + ", which concept " + Quoted(strConcept) +
                        " does not have");
                continue;
            }
            LintClauseShape(strText, nAt, nLine, strWhere, strToken, *pProperty);
            // A default rules out both warnings. Without one, a slot the grower may pick is
            // reported even if a rule concludes it, and another slot only if no rule does.
            if (bDiagnosis && AsksFor(*pProperty) && pProperty->m_strDefault.empty()) {
                if (HasSource(*pProperty, "User"))
                    Add(CLintFinding::Level::Warning, nLine, strWhere,
                        "the diagnosis would ask the grower for " + Quoted(strToken) +
                            " in a prompt at every re-evaluation until answered: make it "
                            "\"Multi-Value\" or give it a default");
                else if (!m_setAssigned.count(strConcept + "-" + strProperty))
                    Add(CLintFinding::Level::Warning, nLine, strWhere,
                        "the diagnosis would ask for " + Quoted(strToken) +
                            ", which no rule concludes and which has no default");
            }
        }
    }

    // Checks one reference together with its clause and the value it is compared with. The first
    // two checks depend on type and default, the rest concern nominal and multi-value properties
    // alone. nAt must be the place of an '@' that starts a readable reference, which LintCondition
    // has made sure of.
    void LintClauseShape(const std::string& strText, std::size_t nAt, int nLine,
                         const std::string& strWhere, const std::string& strToken,
                         const CSourceProperty& property) {
        // The clause around the reference, as the asking step cuts it.
        const std::size_t nClauseBegin = strText.find_last_of("&|", nAt);
        const std::size_t nClauseEnd = strText.find_first_of("&|", nAt);
        const std::string strClause =
            strText.substr(nClauseBegin == std::string::npos ? 0 : nClauseBegin + 1,
                           (nClauseEnd == std::string::npos ? strText.size() : nClauseEnd) -
                               (nClauseBegin == std::string::npos ? 0 : nClauseBegin + 1));
        // Limited to properties without a default, as the replacement described in the message
        // takes place when the value has to be asked.
        if (property.m_strDefault.empty() && strClause.find_first_of("()") != std::string::npos &&
            !IsMultiValueType(property.m_strType))
            Add(CLintFinding::Level::Warning, nLine, strWhere,
                "condition: the clause " + Quoted(Trim(strClause)) +
                    " holds a parenthesis: when the value has to be asked, the engine replaces "
                    "the clause with its parenthesis and the condition no longer reads");
        // A numeric default passes, since it reads as a number without quotes. A default such as
        // high would be put into the condition as a bare word and compared with the quoted "high".
        if ((property.m_strType == kTypeNominal || property.m_strType == kTypeString) &&
            !property.m_strDefault.empty() && !IsNumber(property.m_strDefault))
            Add(CLintFinding::Level::Warning, nLine, strWhere,
                "condition: the first rule that reads " + Quoted(strToken) +
                    " while it has no value gets its default " + Quoted(property.m_strDefault) +
                    " without quotes, so that comparison is never true");
        // Other types need not be compared with a quoted value, so the checks on operator and
        // quotes end here for them.
        if (property.m_strType != kTypeNominal && !IsMultiValueType(property.m_strType))
            return;
        // After the token: blanks, an operator, blanks, then the quoted value.
        std::size_t nPos = strText.find_first_of("=><!", nAt);
        // Both searches run to the end of the condition and not of the clause, so they can land in
        // a later one. In @a.b>3&@c.d=="x" the first reference finds the quote that belongs to the
        // second, and the loop below turns it down because of the '3' in between.
        const std::size_t nQuote = strText.find('"', nAt);
        std::string strOperator;
        bool bShape = nPos != std::string::npos && nQuote != std::string::npos && nPos < nQuote;
        if (bShape) {
            const std::string strBetween = strText.substr(nPos, nQuote - nPos);
            // Blanks between operator characters are dropped, so "= =" is collected as "==". The
            // loop does not stop at a wrong character, but bShape stays false once it is cleared.
            for (char c : strBetween) {
                if (IsBlank(c))
                    continue;
                if (std::string_view("=><!").find(c) == std::string_view::npos)
                    bShape = false;
                strOperator += c;
            }
            // Nothing but the reference may stand before the operator. In @a.b&@c.d=="x" the first
            // reference finds the later "==", but the text up to it is "@a.b&@c.d" and not "@a.b",
            // so its own missing comparison is reported.
            const std::string strNameTail = strText.substr(nAt, nPos - nAt);
            if (StripBlanks(strNameTail) != strToken)
                bShape = false;
        }
        if (!bShape) {
            Add(CLintFinding::Level::Error, nLine, strWhere,
                "condition: " + Quoted(strToken) + " is " + property.m_strType +
                    " and must be compared with a value in double quotes");
            return;
        }
        // No return here: the quoted value can be checked whatever the operator is.
        if (IsMultiValueType(property.m_strType) && strOperator != "==" && strOperator != "!=") {
            Add(CLintFinding::Level::Error, nLine, strWhere,
                "condition: " + Quoted(strToken) +
                    " is \"Multi-Value\": only == and != test whether a value is among its values, "
                    "not " +
                    Quoted(strOperator));
        }
        // The next double quote closes the value, as no escape is recognised. Two quotes in a row
        // give an empty value, which is still checked.
        const std::size_t nClose = strText.find('"', nQuote + 1);
        if (nClose == std::string::npos) {
            Add(CLintFinding::Level::Error, nLine, strWhere,
                "condition: the value compared with " + Quoted(strToken) +
                    " has no closing double quote");
            return;
        }
        const std::string strValue = strText.substr(nQuote + 1, nClose - nQuote - 1);
        LintValue(nLine, strWhere, "condition", strToken, strValue, property);
    }

    // Shared by conditions and actions, with pszPart saying which one the message is about. The
    // two checks are independent, so a value can be reported as not allowed and as holding
    // notation. A property without allowed values accepts any text in the first.
    void LintValue(int nLine, const std::string& strWhere, const char* pszPart,
                   const std::string& strToken, const std::string& strValue,
                   const CSourceProperty& property) {
        if (!property.m_listAllowedValues.empty() && !IsAllowed(property, strValue))
            Add(CLintFinding::Level::Error, nLine, strWhere,
                std::string(pszPart) + ": " + Quoted(strValue) +
                    " is not among the allowed values of " + Quoted(strToken));
        if (strValue.find_first_of("&|@$#;") != std::string::npos)
            Add(CLintFinding::Level::Warning, nLine, strWhere,
                std::string(pszPart) + ": the value " + Quoted(strValue) +
                    " holds one of & | @ $ # ; which the engine reads as notation");
    }

    // A finding at a byte of a rule's condition or action: its line and column in the
    // source, or for an archive the character within the text.
    void AddAt(bool bError, const CSourceRule& rule, bool bCondition, std::size_t nOffset,
               const std::string& strWhere, std::string strMessage) {
        const std::string& strText = bCondition ? rule.m_strCondition : rule.m_strAction;
        const std::size_t nPos = bCondition ? rule.m_nConditionPos : rule.m_nActionPos;
        int nLine = bCondition ? rule.m_nConditionLine : rule.m_nActionLine, nColumn = 0;
        // The order of the tests matters: PointInScalar is asked only when there is a source text
        // and a known position in it. It receives nLine and nColumn to fill in; when the place
        // cannot be found, the message gets a character count instead.
        if (m_source.m_strText.empty() || nPos == std::string::npos ||
            !PointInScalar(m_source.m_strText, nPos, nOffset, nLine, nColumn)) {
            std::size_t nCharacter = 1;
            // Counts characters and not bytes, from 1: a UTF-8 continuation byte has the form
            // 10xxxxxx and adds nothing. In "éa>" the '>' is at byte 3, and the bytes before it
            // count 1, 0 and 1, so it is character 3.
            for (std::size_t n = 0; n < nOffset && n < strText.size(); ++n)
                nCharacter += (static_cast<unsigned char>(strText[n]) & 0xC0) != 0x80;
            strMessage += " (character " + std::to_string(nCharacter) + " of the " +
                          (bCondition ? "condition" : "action") + ")";
        }
        m_listFindings.push_back(
            {bError ? CLintFinding::Level::Error : CLintFinding::Level::Warning, nLine, strWhere,
             strMessage, nColumn});
    }

    // Reads an action the way the engine performs it: assignments up to ';'.
    void LintAction(const CSourceRule& rule, const std::string& strWhere) {
        const int nLine = rule.m_nActionLine;
        std::vector<CAssignment> listAssignments;
        // CheckAction also fills listAssignments while it looks for faults in the notation, so it
        // has to run before the loop below, which works on the split assignments and not on the
        // raw text.
        for (const CNotationFinding& finding :
             CheckAction(m_source, rule.m_strAction, listAssignments))
            AddAt(finding.bError, rule, false, finding.nOffset, strWhere, finding.strMessage);
        for (const CAssignment& assignment : listAssignments) {
            const std::string& strConcept = assignment.strConcept;
            const std::string& strProperty = assignment.strProperty;
            const std::string strToken = "@" + strConcept + "." + strProperty;
            const std::string& strValue = assignment.strValue;
            const CSourceProperty* pProperty = Lookup(strConcept, strProperty);
            // A null pProperty does not say which name is wrong, so the concept is looked up once
            // more to choose between the two messages.
            if (!m_source.FindConcept(strConcept)) {
                Add(CLintFinding::Level::Error, nLine, strWhere,
                    "action: " + Quoted(strToken) + " names the concept " + Quoted(strConcept) +
                        ", which does not exist");
                continue;
            }
            if (!pProperty) {
                Add(CLintFinding::Level::Error, nLine, strWhere,
                    "action: " + Quoted(strToken) + " names the property " + Quoted(strProperty) +
                        ", which concept " + Quoted(strConcept) + " does not have");
                continue;
            }
            const std::string& strType = pProperty->m_strType;
            if (strType == kTypeNominal || IsMultiValueType(strType)) {
                // Searches from 1 to skip the opening quote; on an empty value this finds nothing
                // and does no harm. For "high" in quotes the closing one is at 5, and the four
                // characters from 1 are the value. A value that does not begin with a quote is not
                // compared with the allowed values here.
                const std::size_t nClose = strValue.find('"', 1);
                if (!strValue.empty() && strValue.front() == '"' && nClose != std::string::npos)
                    LintValue(nLine, strWhere, "action", strToken, strValue.substr(1, nClose - 1),
                              *pProperty);
                continue;
            }
            // A string is not calculated, and a value with none of these characters is not
            // arithmetic, so neither has operands to look up.
            if (strType == kTypeString || strValue.find_first_of("()+-/*") == std::string::npos)
                continue;
            // Arithmetic: the references it reads must exist.
            for (std::size_t nRef = strValue.find('@'); nRef != std::string::npos;
                 nRef = strValue.find('@', nRef + 1)) {
                const std::size_t nRefDot = strValue.find('.', nRef);
                if (nRefDot == std::string::npos)
                    break;  // reported with the grammar
                std::size_t nRefEnd = nRefDot + 1;
                // Names in arithmetic end by a rule of their own, not by the one LintCondition
                // uses. They are looked up as written, without StripBlanks.
                while (nRefEnd < strValue.size() && !IsArithmeticNameEnd(strValue[nRefEnd]))
                    ++nRefEnd;
                const std::string strRefConcept = strValue.substr(nRef + 1, nRefDot - nRef - 1);
                const std::string strRefProperty =
                    strValue.substr(nRefDot + 1, nRefEnd - nRefDot - 1);
                if (!Lookup(strRefConcept, strRefProperty))
                    Add(CLintFinding::Level::Error, nLine, strWhere,
                        "action: the value of " + Quoted(strToken) + " reads " +
                            Quoted("@" + strRefConcept + "." + strRefProperty) +
                            ", which does not exist");
            }
        }
    }

    // Clusters no inference names, inferences that name one twice: rules that never
    // fire, or fire twice in one run.
    void LintReachability() {
        // setNamed gathers over all inferences, while setOwn starts empty for each. Two inferences
        // may therefore share a cluster without a finding, but one that lists it three times gets
        // two.
        std::set<std::string> setNamed;
        for (const CSourceInference& inference : m_source.m_listInferences) {
            std::set<std::string> setOwn;
            for (const std::string& strCluster : inference.m_listClusters) {
                setNamed.insert(strCluster);
                if (!setOwn.insert(strCluster).second)
                    Add(CLintFinding::Level::Warning, inference.m_nLine,
                        "inference " + Quoted(inference.m_strKey),
                        "names the cluster " + Quoted(strCluster) +
                            " twice: its rules fire twice in one run");
            }
        }
        // Has to wait until the loop above has seen the last inference, since a cluster may be
        // named by that one alone.
        for (const CSourceCluster& cluster : m_source.m_listClusters) {
            // The confirmation phase reads the rules of "Confirm" by the cluster's name.
            if (setNamed.count(cluster.m_strKey) || cluster.m_strKey == kInferenceConfirm)
                continue;
            Add(CLintFinding::Level::Warning, cluster.m_nLine,
                "cluster " + Quoted(cluster.m_strKey),
                "no inference names this cluster: no run reaches its " +
                    std::to_string(cluster.m_listRules.size()) + " rule(s)");
        }
    }

    void LintImages() {
        const std::string strSuffix = kImageKeySuffix;
        for (const CSourceImages& images : m_source.m_listImages) {
            const std::string& strKey = images.m_strKey;
            // The length is tested first, because the subtraction after it would wrap around on a
            // key shorter than the suffix. It must be longer and not just equal, so that a concept
            // name remains: "tomato--" leaves "tomato".
            const bool bSuffix =
                strKey.size() > strSuffix.size() &&
                strKey.compare(strKey.size() - strSuffix.size(), strSuffix.size(), strSuffix) == 0;
            const std::string strWhere = "pictures " + Quoted(strKey);
            // The concept is looked up only when the suffix is there, so the substr cannot be
            // given a wrapped length.
            if (!bSuffix ||
                !m_source.FindConcept(strKey.substr(0, strKey.size() - strSuffix.size())))
                Add(CLintFinding::Level::Warning, images.m_nLine, strWhere,
                    "the key is not the name of a concept followed by \"--\": no screen shows "
                    "these pictures");
            // Judged by the name alone, so this check runs even when no picture folder was given.
            for (const std::string& strFile : images.m_listFiles)
                if (!IsImageNameInside(strFile))
                    Add(CLintFinding::Level::Error, images.m_nLine, strWhere,
                        "the picture " + Quoted(strFile) +
                            " reaches out of the pictures' folder: the program leaves it out");
            // Without a folder there is nothing to compare with, so missing files go unreported.
            if (m_options.m_strImageDir.empty())
                continue;
            // A name that reaches out of the folder has its finding already and is not looked up
            // on disk. A directory with the picture's name does not count as the picture.
            for (const std::string& strFile : images.m_listFiles)
                if (IsImageNameInside(strFile) &&
                    !std::filesystem::is_regular_file(
                        std::filesystem::path(m_options.m_strImageDir) / strFile))
                    Add(CLintFinding::Level::Error, images.m_nLine, strWhere,
                        "the picture " + Quoted(strFile) + " is not in " + m_options.m_strImageDir);
        }
    }

    // A missing concept has no line to point to and is reported for the whole knowledge base; a
    // missing property is reported at its concept. pszWhy ends the message and says what depends
    // on the slot.
    void RequireProperty(const CSystemSlot& slot, const char* pszWhy) {
        const std::string strConcept(slot.strConcept);
        const std::string strProperty(slot.strProperty);
        const CSourceConcept* pConcept = m_source.FindConcept(strConcept);
        if (!pConcept)
            Add(CLintFinding::Level::Warning, 0, "knowledge base",
                "no concept " + Quoted(strConcept) + ": " + pszWhy);
        else if (!FindProperty(*pConcept, strProperty))
            Add(CLintFinding::Level::Warning, pConcept->m_nLine, "concept " + Quoted(strConcept),
                "no property " + Quoted(strProperty) + ": " + pszWhy);
    }

    // Looks for names that are fixed in the program, so that renaming one in the knowledge base is
    // noticed although no rule may mention it. The checks on diseases need the property for
    // confirmed pests and are skipped without it.
    void LintScreenNames() {
        for (std::string_view strInference :
             {kInferenceCalculateAge, kInferencePredict, kInferenceConfirm, kInferenceTreatedBy,
              kInferenceTreat, kInferenceRecommend, kInferenceIsRecommendedWhen})
            if (!m_source.FindInference(std::string(strInference)))
                Add(CLintFinding::Level::Warning, 0, "knowledge base",
                    "no inference " + Quoted(std::string(strInference)) +
                        ", which the screens run");
        // The inference of the same name is tested in the loop above. Both are needed, as one can
        // exist without the other.
        if (!m_source.FindCluster(std::string(kInferenceConfirm)))
            Add(CLintFinding::Level::Warning, 0, "knowledge base",
                "no cluster \"Confirm\": the confirmation phase offers the symptoms its rules "
                "test");
        RequireProperty(kSuspectedSlot, "the expected pests are read from it");
        RequireProperty(kConfirmedSlot, "the confirmed pests are read from it");
        RequireProperty(kPlantAgeSlot, "the plant's age is read from it");
        RequireProperty(kChosenMaterialsSlot, "the chosen materials are kept in it");
        RequireProperty(kAdviceSlot, "the advice is read from it");
        RequireProperty(kAdviceDisordersSlot, "the advice's pests are read from it");
        RequireProperty(kBeanSpiderTreatedBySlot,
                        "its allowed values name the materials whose slots are cleared before "
                        "a treatment table");

        // Every disease the treatment screens list must lead to its concept.
        if (const CSourceProperty* pConfirmed = Lookup(kConfirmedSlot)) {
            for (const auto& [strCaption, strText] : pConfirmed->m_listAllowedValues)
                if (!ConceptByCaption(strCaption))
                    Add(CLintFinding::Level::Warning, pConfirmed->m_nLine,
                        "concept \"disorders\" property \"confirmed\"",
                        "the disease " + Quoted(strCaption) + " is the caption of no concept");
            // Tries each pair in both directions and looks for the name anywhere in the other, not
            // just at its start: "rust" is found in "brown rust" and reported, while the reverse
            // is not.
            for (const auto& [strA, strTextA] : pConfirmed->m_listAllowedValues)
                for (const auto& [strB, strTextB] : pConfirmed->m_listAllowedValues)
                    if (strA != strB && strB.find(strA) != std::string::npos)
                        Add(CLintFinding::Level::Warning, pConfirmed->m_nLine,
                            "concept \"disorders\" property \"confirmed\"",
                            "the disease " + Quoted(strA) + " is part of " + Quoted(strB) +
                                ": the confirmation phase also offers the symptoms of the "
                                "rules for " +
                                Quoted(strB));
        }
        // The materials: every caption a "Treated_By" property or the chosen-material
        // slot may hold needs a concept with a concentration and a method.
        std::set<std::string> setMaterials;
        // The set merges captions named by several properties, so a material with a problem is
        // reported once and not for each pest it treats.
        for (const CSourceConcept& kbConcept : m_source.m_listConcepts)
            for (const CSourceProperty& property : kbConcept.m_listProperties)
                if (property.m_strKey == kTreatedBy)
                    for (const auto& [strCaption, strText] : property.m_listAllowedValues)
                        setMaterials.insert(strCaption);
        // If the slot is missing, RequireProperty has reported it above and the other materials
        // are still checked.
        if (const CSourceProperty* pChosen = Lookup(kChosenMaterialsSlot))
            for (const auto& [strCaption, strText] : pChosen->m_listAllowedValues)
                setMaterials.insert(strCaption);
        for (const std::string& strMaterial : setMaterials) {
            const CSourceConcept* pConcept = ConceptByCaption(strMaterial);
            if (!pConcept) {
                Add(CLintFinding::Level::Warning, 0, "knowledge base",
                    "the material " + Quoted(strMaterial) + " is the caption of no concept");
                continue;
            }
            // A property that is missing and one with an empty default get the same finding,
            // because the programme shows nothing in both cases.
            for (const char* pszProperty : {"Concentration", "Application_Method"}) {
                const CSourceProperty* pProperty = FindProperty(*pConcept, pszProperty);
                if (!pProperty || pProperty->m_strDefault.empty())
                    Add(CLintFinding::Level::Warning, pConcept->m_nLine,
                        "concept " + Quoted(pConcept->m_strKey),
                        std::string("the material has no default ") + Quoted(pszProperty) +
                            ": the treatment programme shows it empty");
            }
        }
    }

    // The values an action assigns to one slot, with the rule that assigns each.
    std::map<std::string, const CSourceRule*> AssignedTo(const std::string& strToken,
                                                         const CSourceCluster* pOnly) {
        // Maps a value to the first rule that assigns it, as emplace keeps the earlier entry. A
        // null pOnly takes in all clusters. Clusters are compared by address, so pOnly must point
        // into this source's own list.
        std::map<std::string, const CSourceRule*> mapValues;
        for (const CSourceCluster& cluster : m_source.m_listClusters) {
            if (pOnly && &cluster != pOnly)
                continue;
            for (const CSourceRule& rule : cluster.m_listRules) {
                // A plain text search that needs '=' and the quote directly after the token. An
                // action @a.b="x";@a.b="y" yields both x and y, since the search goes on after a
                // match.
                const std::string strNeedle = strToken + "=\"";
                for (std::size_t nPos = rule.m_strAction.find(strNeedle); nPos != std::string::npos;
                     nPos = rule.m_strAction.find(strNeedle, nPos + 1)) {
                    const std::size_t nBegin = nPos + strNeedle.size();
                    const std::size_t nEnd = rule.m_strAction.find('"', nBegin);
                    // A value without a closing quote is left out, as its end is unknown.
                    if (nEnd != std::string::npos)
                        mapValues.emplace(rule.m_strAction.substr(nBegin, nEnd - nBegin), &rule);
                }
            }
        }
        return mapValues;
    }

    // A pest the prediction can name but no confirmation rule confirms leaves the
    // confirmation phase with nothing to offer for it.
    void LintConfirmation() {
        // LintScreenNames reports a missing cluster; going on without it would add a finding for
        // each pest that can be expected.
        const CSourceCluster* pConfirm = m_source.FindCluster(std::string(kInferenceConfirm));
        if (!pConfirm)
            return;
        // Confirmed values are taken from this one cluster, suspected values from all of them.
        // ValueReference must give the slot in the same spelling that actions use, or no text
        // would match.
        const auto mapConfirmed = AssignedTo(ValueReference(kConfirmedSlot), pConfirm);
        // A pest that several rules can suspect gives one finding, at the first of these rules in
        // source order.
        for (const auto& [strPest, pRule] : AssignedTo(ValueReference(kSuspectedSlot), nullptr))
            if (!mapConfirmed.count(strPest))
                Add(CLintFinding::Level::Warning, pRule->m_nActionLine,
                    "rule " + Quoted(pRule->m_strKey),
                    "the pest " + Quoted(strPest) +
                        " can be expected, but no rule of the cluster \"Confirm\" confirms it");
    }

    const CKbSource& m_source;
    const CLintOptions& m_options;
    CConditionTrial m_trial;  // the engine, tried on each condition
    // Holds cluster keys; LintCondition looks up the cluster of the rule it reads.
    std::set<std::string> m_setDiagnosisClusters;
    // Holds concept and property in one string, such as "plant-age".
    std::set<std::string> m_setAssigned;
    // Also passed by reference to the checks outside this class, so their findings are sorted
    // along with the rest.
    std::vector<CLintFinding> m_listFindings;
};

}  // namespace

std::string CLintFinding::Format(const std::string& strFile) const {
    std::string strOut = strFile;
    if (m_nLine > 0)
        strOut += ":" + std::to_string(m_nLine);
    // The column needs a line before it, or it would be read as the line number.
    if (m_nLine > 0 && m_nColumn > 0)
        strOut += ":" + std::to_string(m_nColumn);
    strOut += m_level == Level::Error ? ": error: " : ": warning: ";
    return strOut + m_strWhere + ": " + m_strMessage;
}

// The linter is a temporary, so nothing is carried over from one call to the next.
std::vector<CLintFinding> LintKb(const CKbSource& source, const CLintOptions& options) {
    return CLinter(source, options).Run();
}
