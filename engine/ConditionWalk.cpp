/*
 * Breaks rule conditions into their references and hands each to a callback, noting whether
 * working memory already settles it. InspectClusterConditions wraps WalkClusterConditions, which
 * picks the rules by action text and passes each condition to WalkConditionClauses. The three
 * share the document's current concept, property and rule, which the walk moves and only the
 * inspecting form puts back.
 */
#include "engine/ConditionWalk.h"

#include "engine/Notation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Cluster.h"
#include "kb/Property.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

// The condition is taken by value because the walk uses it up: each reference handled is
// overwritten with "1", leaving the rule's own text intact.
void WalkConditionClauses(CZenkorDoc& doc, std::string condition,
                          const std::function<void(const CConditionClause&)>& fn) {
    // Searching from the start again is what ends the loop: every pass must remove the '@' it
    // found. A clause repeated word for word is therefore reported once.
    for (std::size_t p = condition.find('@'); p != std::string::npos; p = condition.find('@')) {
        std::size_t dot = condition.find('.', p + 1);
        if (dot == std::string::npos)
            return;  // no reference can follow
        std::size_t end = dot + 1;
        while (end < condition.size() && !IsConditionOperator(condition[end])) ++end;
        CConditionClause clause;
        clause.strConcept = condition.substr(p + 1, dot - p - 1);
        clause.strProperty = condition.substr(dot + 1, end - dot - 1);
        std::string token = condition.substr(p, end - p);
        CProperty* pProperty = LookupProperty(doc, clause.strConcept, clause.strProperty);
        clause.pProperty = pProperty;
        // Read right after the lookup, which leaves the concept it found in the document's cursor;
        // a later lookup would move it.
        clause.pConcept = pProperty ? doc.m_pCurConcept : nullptr;
        std::string strType = pProperty ? pProperty->GetType() : std::string();
        if (!IsMultiValueType(strType) && strType != kTypeNominal) {
            fn(clause);
            ReplaceAll(condition, token, "1");
            continue;
        }
        // The clause: token, operator up to the next double quote, quoted value.
        std::size_t open = condition.find('"', end);
        std::string text = token;
        if (open != std::string::npos) {
            // With quotes at 5 and 7, the clause ends before 8 and the value is the one character
            // at 6. Without a closing quote, both run to the end of the condition.
            std::size_t close = condition.find('"', open + 1);
            std::size_t clauseEnd = close == std::string::npos ? condition.size() : close + 1;
            text = condition.substr(p, clauseEnd - p);
            clause.strValue = condition.substr(
                open + 1, (close == std::string::npos ? condition.size() : close) - open - 1);
            clause.bCompared = true;
            const CValueList* pSlot = FindSlot(doc, SlotKey(clause.strConcept, clause.strProperty));
            // A nominal slot settles the clause by being present, even with a different value.
            clause.bSettled = pSlot != nullptr &&
                              (!IsMultiValueType(strType) || SlotHolds(*pSlot, clause.strValue));
        }
        fn(clause);
        ReplaceAll(condition, text, "1");
    }
}

void WalkClusterConditions(CZenkorDoc& doc, std::string_view strCluster, std::string_view strText,
                           const std::function<void(const CConditionClause&)>& fn) {
    CCluster* pCluster = nullptr;
    if (!doc.m_mapClusters.Lookup(strCluster, pCluster))
        return;
    for (const auto& assoc : pCluster->m_mapRules) {
        auto* pRule = dynamic_cast<CRule*>(assoc.value);
        if (pRule == nullptr)
            continue;
        // Set before the action is tested, so rules that don't match become current too.
        doc.m_pCurRule = pRule;
        if (pRule->GetAction().find(strText) != std::string::npos)
            WalkConditionClauses(doc, pRule->GetCondition(), fn);
    }
}

void InspectClusterConditions(CZenkorDoc& doc, std::string_view strCluster,
                              std::string_view strText,
                              const std::function<void(const CConditionClause&)>& fn) {
    CConcept* pConcept = doc.m_pCurConcept;
    CProperty* pProperty = doc.m_pCurProperty;
    CRule* pRule = doc.m_pCurRule;
    WalkClusterConditions(doc, strCluster, strText, fn);
    doc.m_pCurConcept = pConcept;
    doc.m_pCurProperty = pProperty;
    doc.m_pCurRule = pRule;
}
