#pragma once

#include <cstddef>
#include <string_view>

class CCluster;
class CInterpreterView;
class CRule;
class CZenkorDoc;

// Rules and inferences. There is no chaining: a run fires each rule of each
// listed cluster once, in order.

// Runs the clusters the inference lists, in list order, stopping for good at
// the first name that is not a cluster. An unknown inference runs nothing.
// Through an interpreter view with repeated runs switched on and no firing
// observer, or one that follows repeated runs, a repeated run fires only the
// rules a change of working memory can reach (IncrementalRun.h), with the
// same result.
void RunInference(CZenkorDoc& doc, std::string_view strInference);

// Fires every rule of the cluster in its rule map's order, each made the
// document's current rule first; results are not examined.
void FireCluster(CCluster& cluster, CZenkorDoc& doc);

// Sets the rule's document and view (the document's first view), translates
// its condition (which may ask the user and write working memory), evaluates
// it, tells the view's firing observer, and performs the action when the
// condition gave exactly 1. pCluster is only passed on to the observer.
bool FireRule(CRule& rule, CZenkorDoc& doc, const CCluster* pCluster = nullptr);

// FireRule for the rule at nAt in the cluster's rule map (so with the
// compiled condition the cluster keeps there), as FireCluster fires it.
bool FireRuleOfCluster(CRule& rule, CZenkorDoc& doc, CCluster& cluster, std::size_t nAt);
// The same from a caller that fires many rules through the view it takes
// for the document's first view: the view is cast only when it is not.
bool FireRuleOfCluster(CRule& rule, CZenkorDoc& doc, CCluster& cluster, std::size_t nAt,
                       CInterpreterView& view);

// For every rule of the cluster whose action contains strText, walks its
// condition as stored and records in m_mapAskable, under trimmed copies of
// concept and property, each value a "nominal" or "Multi-Value" clause
// compares with that working memory does not already settle: an absent slot
// always, a present "Multi-Value" slot when the value is not in it.
void CollectConditionValues(CZenkorDoc& doc, std::string_view strCluster, std::string_view strText);
