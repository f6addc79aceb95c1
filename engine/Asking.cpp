/*
 * Settles the ask markers of a rule's condition text, troubling the user only about clauses that
 * can still change the outcome. ResolveAskMarkers cuts the condition into clauses, tries each in
 * the interpreter with true or false put in its place, and hands those that matter to AskUser,
 * which swaps markers for operands. A non-empty answer goes both into the clause text and into
 * working memory, where later markers for the same slot look before prompting.
 */
#include "engine/Asking.h"

#include <vector>

#include "engine/FiringRecorder.h"
#include "engine/Notation.h"
#include "engine/PromptPort.h"
#include "engine/RuleEnvironment.h"
#include "engine/Tcl80.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Property.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

std::vector<std::string> ClausesWithMarkers(const std::string& strCondition) {
    std::vector<std::string> clauses;
    std::size_t start = 0;
    // Runs one step past the last character so that the final clause is cut too. "$A.b==1&&2>1"
    // gives "$A.b==1", an empty piece between the two & characters, and "2>1"; only the first
    // holds a marker and is kept.
    for (std::size_t n = 0; n <= strCondition.size(); ++n) {
        if (n < strCondition.size() && strCondition[n] != '&' && strCondition[n] != '|')
            continue;
        std::string clause = strCondition.substr(start, n - start);
        if (clause.find('$') != std::string::npos)
            clauses.push_back(std::move(clause));
        start = n + 1;
    }
    return clauses;
}

}  // namespace

std::string ResolveAskMarkers(CRule& rule, std::string strCondition) {
    if (strCondition.find('$') == std::string::npos)
        return strCondition;
    const CTcl80& tcl = EnvironmentOf(rule).tcl;
    const std::vector<std::string> clauses = ClausesWithMarkers(strCondition);
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        const std::string& u = clauses[i];
        // Each trial starts from the condition as settled so far, with earlier clauses already
        // answered or turned into "1>1". For "$A.b==1||2>1" the first trial is "1>1||2>1", which
        // holds without the clause, so nobody is asked.
        std::string trial = strCondition;
        ReplaceAll(trial, u, "1>1");
        for (std::size_t k = i + 1; k < clauses.size(); ++k)
            ReplaceAll(trial, clauses[k], SharesAskMarker(rule, u, clauses[k]) ? "1>1" : "1==1");
        if (tcl.EvalCondition(trial) != 1) {
            trial = strCondition;
            // The second trial takes this clause and all later ones as true. If the condition
            // still fails, as in "1==1&&1>2", the question is skipped.
            ReplaceAll(trial, u, "1==1");
            for (std::size_t k = i + 1; k < clauses.size(); ++k)
                ReplaceAll(trial, clauses[k], "1==1");
            // A clause no longer in the condition (a repeat of an earlier one) is not asked again.
            if (tcl.EvalCondition(trial) == 1 && strCondition.find(u) != std::string::npos) {
                ReplaceAll(strCondition, u, AskUser(rule, u));
                continue;
            }
        }
        ReplaceAll(strCondition, u, "1>1");
    }
    return strCondition;
}

bool SharesAskMarker(CRule&, std::string_view strClauseA, std::string_view strClauseB) {
    std::string a(strClauseA);
    for (std::size_t p = a.find('$'); p != std::string::npos; p = a.find('$')) {
        std::size_t dot = a.find('.', p + 1);
        if (dot == std::string::npos)
            return false;
        std::size_t end = dot + 1;
        while (end < a.size() && !IsConditionOperator(a[end])) ++end;
        // The marker runs from $ to the first operator character after the dot, so "$A.b==1" gives
        // "$A.b". When clause B lacks it, it is cut from the copy, which brings the loop to the
        // next marker.
        std::string marker = a.substr(p, end - p);
        if (strClauseB.find(marker) != std::string_view::npos)
            return true;
        ReplaceAll(a, marker, "");
    }
    return false;
}

std::string AskUser(CRule& rule, std::string_view strClause) {
    CZenkorDoc& doc = *rule.m_pDoc;
    CRuleEnvironment env = EnvironmentOf(rule);
    CRewriteText text{std::string(strClause)};
    CRewriteText::CReference ref;
    while (text.NextReference('$', CConditionNameEnd(), ref)) {
        CProperty* pProperty = LookupProperty(doc, ref.Concept(), ref.Property());
        std::string strType = pProperty ? pProperty->GetType() : std::string();
        const bool bUnquoted = IsBareType(strType);
        // Looked up afresh for each marker, since an answer recorded earlier in this loop may have
        // filled the slot.
        if (const CValueList* pSlot = FindSlot(doc, CSlotKey(ref.Concept(), ref.Property()))) {
            text.ReplaceAll(ref.strToken, OperandOf(PeekFirstValue(*pSlot), bUnquoted), false);
            continue;
        }
        CPromptRequest request;
        request.pProperty = pProperty;
        request.strConcept = ref.Concept();
        request.strProperty = ref.Property();
        request.pClock = &env.clock;
        std::string answer;
        std::string replacement = "\"\"";
        if (pProperty != nullptr)
            request.strPrompt = pProperty->m_strPrompt;
        // Only the three prompting types reach the user; any other type
        // gives empty text, a function of the absent slot alone.
        const EAskedAs nAskedAs = AskedAs(strType);
        if (nAskedAs != EAskedAs::Never) {
            if (CFiringRecorder* pRecorder = CFiringRecorder::Current())
                pRecorder->OnOutside();
        }
        switch (nAskedAs) {
            case EAskedAs::List:
                request.nKind = PromptKind::List;
                for (const auto& assoc : pProperty->m_mapAllowedValues)
                    request.listValues.push_back(assoc.key);
                answer = env.port.AskList(request);
                replacement = OperandOf(answer, false);
                break;
            case EAskedAs::Date:
                request.nKind = PromptKind::Date;
                answer = env.port.AskDate(request);
                replacement = OperandOf(answer, true);
                break;
            case EAskedAs::Text:
                request.nKind = PromptKind::Text;
                // Typed as the user likes: it goes in as a value, never as code.
                answer = env.port.AskText(request);
                replacement = OperandOf(answer, true);
                break;
            case EAskedAs::Never:
                break;
        }
        // An empty answer is not recorded in working memory, yet the marker is still replaced, by
        // the operand made from the empty text.
        if (!answer.empty())
            AssignValue(doc, ref.Concept(), ref.Property(), answer);
        text.ReplaceAll(ref.strToken, replacement, false);
    }
    return text.TakeText();
}
