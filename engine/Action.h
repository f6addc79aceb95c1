#pragma once

#include <string>
#include <string_view>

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

// Substitutes each "@concept.property" by the slot's first value (unquoted;
// nothing for an absent or empty slot), applies the date rules, evaluates
// with EvalReal and writes the result with two decimals (a rejected
// expression gives "0.00").
std::string EvaluateArithmetic(CRule& rule, std::string_view strExpression);
