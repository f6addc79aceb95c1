#pragma once

#include <functional>
#include <string>
#include <string_view>

class CConcept;
class CProperty;
class CZenkorDoc;

// One reference of a condition as the walk of CollectConditionValues reads
// it: a "nominal" or "Multi-Value" clause with its compared value, or any
// other reference (a date, a number, an unknown property) on its own.
struct CConditionClause {
    std::string strConcept;
    std::string strProperty;
    // The knowledge-base property and its concept; null when unknown.
    const CProperty* pProperty = nullptr;
    const CConcept* pConcept = nullptr;
    // A "nominal" or "Multi-Value" clause with a quoted value.
    bool bCompared = false;
    std::string strValue;  // the quoted value, when bCompared
    // Working memory already settles the clause: its slot is present and,
    // for "Multi-Value", holds the value. CollectConditionValues offers only
    // compared clauses that are not settled.
    bool bSettled = false;
};

// Walks a condition as stored the way CollectConditionValues does, handing
// each reference to fn in the order the walk meets it. Looks properties up
// through the document (so its cursors move) and changes nothing else.
void WalkConditionClauses(CZenkorDoc& doc, std::string condition,
                          const std::function<void(const CConditionClause&)>& fn);

// The walk over every rule of the cluster whose action contains strText, in
// rule-map order, each rule made the current rule first.
void WalkClusterConditions(CZenkorDoc& doc, std::string_view strCluster, std::string_view strText,
                           const std::function<void(const CConditionClause&)>& fn);

// The same walk leaving the document's cursors as they were: what a look at
// the rules (an explanation) uses, so that it changes nothing at all.
void InspectClusterConditions(CZenkorDoc& doc, std::string_view strCluster,
                              std::string_view strText,
                              const std::function<void(const CConditionClause&)>& fn);
