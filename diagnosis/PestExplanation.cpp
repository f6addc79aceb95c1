/*
 * Turns recorded rule firings and the conditions of the confirmation rules into display lines.
 * ExplainPest makes one reason per firing through ReasonLine, then walks the conditions for the
 * pest and sorts those with a compared value into seen and open signs. The fixed phrases are UTF-8
 * literals and must pass through Words before they are joined to captions, or a line would mix two
 * encodings. Neither list comes back empty, since a stock phrase fills the gap.
 */
#include "diagnosis/PestExplanation.h"

#include <algorithm>

#include "engine/ConclusionRecorder.h"
#include "engine/ConditionWalk.h"
#include "engine/Notation.h"
#include "engine/SystemNames.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Property.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

std::string Words(const char* pszUtf8) {
    return Cp1256::FromUtf8(pszUtf8);
}

constexpr const char* kAnd = " و ";
constexpr const char* kWith = "، ومعها ";
constexpr const char* kUnrecorded = "شرط لم تسجّله أنت: ";
constexpr const char* kUnrecordedBare = "شرط في قاعدة المعرفة لا عرض سجّلته أنت";
constexpr const char* kNoRecord = "لم تُسجَّل القواعد التي استنتجتها في هذا التقييم";
constexpr const char* kSeen = "رأيتها: ";
constexpr const char* kNotYet = "لم تسجّلها بعد: ";
constexpr const char* kNoSigns = "لا تسأل قواعد التأكيد عن علامات أخرى لها";

std::string ElementCaption(const CConditionClause& clause) {
    return clause.pConcept ? clause.pConcept->m_strCaption : std::string();
}

std::string PropertyCaption(const CConditionClause& clause) {
    return clause.pProperty ? clause.pProperty->m_strCaption : std::string();
}

// "element - property: value", as the symptom grid reads.
std::string SymptomText(const std::string& strElement, const std::string& strProperty,
                        const std::string& strValue) {
    return strElement + " - " + strProperty + ": " + strValue;
}

// What an unrecorded condition is about: "property (element)", or nothing
// when the knowledge base does not name it.
std::string ConditionText(const CConditionClause& clause) {
    const std::string strProperty = PropertyCaption(clause);
    const std::string strElement = ElementCaption(clause);
    // One caption is enough: a property alone or an element alone is returned without brackets,
    // and only when both are missing is the text empty.
    if (strProperty.empty())
        return strElement;
    return strElement.empty() ? strProperty : strProperty + " (" + strElement + ")";
}

bool IsRecordedSymptom(const CClauseSeen& seen, const std::vector<CSymptomRow>& listSymptoms) {
    if (!seen.bMatched)
        return false;
    // All three parts must be equal byte for byte, so the rows have to carry the same captions and
    // encoding as the clause.
    const CSymptomRow row{ElementCaption(seen.clause), PropertyCaption(seen.clause),
                          seen.clause.strValue};
    return std::find(listSymptoms.begin(), listSymptoms.end(), row) != listSymptoms.end();
}

template <class T>
void AddOnce(std::vector<T>& list, T item) {
    // The linear search keeps the order of first appearance.
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(std::move(item));
}

std::string Join(const std::vector<std::string>& list, const std::string& strSeparator) {
    std::string text;
    for (const std::string& item : list) {
        if (!text.empty())
            text += strSeparator;
        text += item;
    }
    return text;
}

std::string ReasonLine(const CRuleFiring& firing, const std::vector<CSymptomRow>& listSymptoms) {
    std::vector<std::string> listSeen;
    std::vector<std::string> listOther;
    bool bOther = false;
    for (const CClauseSeen& seen : firing.listClauses) {
        if (IsRecordedSymptom(seen, listSymptoms)) {
            AddOnce(listSeen, SymptomText(ElementCaption(seen.clause), PropertyCaption(seen.clause),
                                          seen.clause.strValue));
        } else if (!seen.clause.bCompared || seen.bMatched) {
            // A date, a number, a default or another rule's conclusion: the
            // grower did not record it, yet it held with the rest. A compared
            // value that did not match played no part.
            bOther = true;
            // bOther is set before the caption is looked up, so a lone condition without a name
            // still reaches the line as kUnrecordedBare.
            if (std::string strWhat = ConditionText(seen.clause); !strWhat.empty())
                AddOnce(listOther, std::move(strWhat));
        }
    }
    std::string strOther;
    // An empty listSeen forces this text even when bOther is false, as for a firing without
    // clauses; otherwise the line would be blank.
    if (bOther || listSeen.empty())
        strOther = listOther.empty() ? Words(kUnrecordedBare)
                                     : Words(kUnrecorded) + Join(listOther, Words("، "));
    if (listSeen.empty())
        return strOther;
    // Symptoms A and B with an unrecorded property P of element E read: A, kAnd, B, kWith,
    // kUnrecorded, P (E).
    std::string line = Join(listSeen, Words(kAnd));
    if (!strOther.empty())
        line += Words(kWith) + strOther;
    return line;
}

}  // namespace

CPestExplanation ExplainPest(CZenkorDoc& doc, const CConclusionRecorder& recorder,
                             const std::string& strProperty, const std::string& strPest,
                             const std::vector<CSymptomRow>& listSymptoms,
                             bool bConfirmationPhase, const CElementOffered& isOffered) {
    CPestExplanation explanation;
    // Two rules that fired on the same symptoms give two equal lines; reasons are not merged.
    for (const CRuleFiring* pFiring :
         recorder.Concluding(kConfirmedSlot.strConcept, strProperty, strPest))
        explanation.listReasons.push_back(ReasonLine(*pFiring, listSymptoms));
    if (explanation.listReasons.empty())
        explanation.listReasons.push_back(Words(kNoRecord));

    std::vector<std::string> listSeen;
    std::vector<std::string> listOpen;
    InspectClusterConditions(doc, kInferenceConfirm, strPest, [&](const CConditionClause& clause) {
        if (!clause.bCompared)
            return;
        const std::string strSign =
            SymptomText(ElementCaption(clause), PropertyCaption(clause), clause.strValue);
        if (!clause.bSettled) {
            // An open sign passes unless isOffered rejects its element. The empty test comes first
            // because calling an empty std::function throws.
            if (!isOffered || isOffered(ElementCaption(clause)))
                AddOnce(listOpen, strSign);
            return;
        }
        // A settled clause counts as seen only if its slot holds this value now; with no slot or a
        // different value it goes into neither list.
        const CValueList* pSlot = FindSlot(doc, SlotKey(clause.strConcept, clause.strProperty));
        if (pSlot != nullptr && SlotHolds(*pSlot, clause.strValue))
            AddOnce(listSeen, strSign);
    });
    // Seen signs come before open ones here; in the other phase listSeen is dropped.
    if (bConfirmationPhase) {
        for (const std::string& strSign : listSeen)
            explanation.listSigns.push_back(Words(kSeen) + strSign);
        for (const std::string& strSign : listOpen)
            explanation.listSigns.push_back(Words(kNotYet) + strSign);
    } else {
        explanation.listSigns = listOpen;
    }
    if (explanation.listSigns.empty())
        explanation.listSigns.push_back(Words(kNoSigns));
    return explanation;
}
