#pragma once

#include <string>
#include <string_view>
#include <vector>

class CRule;
struct CRuleBuffers;

// Rule actions, operations of the rule being fired (rule.m_pDoc and
// rule.m_pView set).

// Performs the assignments "@concept.property=value;" in order. The value of
// a "nominal", "string" or "Multi-Value" property is the text after its
// first character up to the next double quote; any other value holding one
// of ( ) + - / * is computed with EvaluateArithmetic, others are stored as
// written. A "Multi-Value" slot gains the value unless it already holds it;
// any other slot is replaced by it. Never asks and never uses defaults.
void ExecuteAction(CRule& rule, std::string_view strAction);
// The same, working in the room of the buffers (see CRuleBuffers).
void ExecuteAction(CRule& rule, std::string_view strAction, CRuleBuffers& buffers);

// One assignment of an action as ExecuteAction reads it: the names, and the
// value both ways it may be taken (for the quoted types, and as written).
struct CActionStep {
    std::string_view strConcept;
    std::string_view strProperty;
    std::string_view strQuoted;  // after the first character, up to the next double quote
    std::string_view strPlain;   // as written, blanks trimmed
};

// The assignments of an action, in order, viewing into strAction; false when
// text comes before an assignment, which ExecuteAction reads otherwise.
bool ReadAction(std::string_view strAction, std::vector<CActionStep>& steps);

// A slot an action assigns.
struct CActionTarget {
    std::string strConcept;
    std::string strProperty;
};

// The slots ExecuteAction assigns for this action, in order, whatever text
// comes before an assignment: the one reader of actions for those who ask
// what a rule concludes without running it.
std::vector<CActionTarget> ReadActionTargets(std::string_view strAction);

// Whether ExecuteAction computes a value written so (with EvaluateArithmetic).
bool IsComputedValue(std::string_view strValue);

// Substitutes each "@concept.property" by the slot's first value (unquoted;
// nothing for an absent or empty slot), applies the date rules, evaluates
// with EvalReal and writes the result with two decimals (a rejected
// expression gives "0.00").
std::string EvaluateArithmetic(CRule& rule, std::string_view strExpression);
