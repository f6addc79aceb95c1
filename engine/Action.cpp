#include "engine/Action.h"

#include <utility>

#include "engine/DecimalText.h"
#include "engine/Notation.h"
#include "engine/RuleEnvironment.h"
#include "engine/Tcl80.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

// Whether a value holds one of ( ) + - / * and so is computed.
bool HoldsArithmetic(std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '(':
            case ')':
            case '+':
            case '-':
            case '/':
            case '*':
                return true;
            default:
                break;
        }
    }
    return false;
}

// What follows an assignment's name (blanks trimmed): its value as
// written, blanks trimmed; `rest` becomes what follows its ";", trimmed.
std::string_view ReadAssignedValue(std::string_view after, std::string_view& rest) {
    std::size_t semi = after.find(';');
    std::string_view raw = after.substr(0, semi);
    if (!raw.empty())
        raw.remove_prefix(1);  // the "="
    rest = semi == std::string_view::npos ? std::string_view() : TrimBlanks(after.substr(semi + 1));
    return TrimBlanks(raw);
}

// The value for a quoted type: after its first character up to the next double quote.
std::string_view QuotedValue(std::string_view value) {
    if (!value.empty())
        value.remove_prefix(1);  // the opening quote
    return value.substr(0, value.find('"'));
}

// Finds the assignment whose "@" is the first in `rest`: p, dot and end are
// its "@", its "." and the end of its property name (the first "=" or blank).
// False when none is left: no "@" or no "." after it.
bool FindAssignment(std::string_view rest, std::size_t& p, std::size_t& dot, std::size_t& end) {
    p = rest.find('@');
    if (p == std::string_view::npos)
        return false;
    dot = rest.find('.', p + 1);
    if (dot == std::string_view::npos)
        return false;
    end = dot + 1;
    while (end < rest.size() && rest[end] != '=' && rest[end] != ' ') ++end;
    return true;
}

// What follows the name found at p..end, blanks trimmed. The name's first
// occurrence is the one at p, since no "@" comes before it; removed, it
// leaves the text before it (usually none) joined to what follows it, in
// `action`, which `rest` views.
std::string_view AfterName(std::string& action, std::string_view rest, std::size_t p,
                           std::size_t end) {
    if (p == 0)
        return TrimBlanks(rest.substr(end));
    std::string joined;
    joined.reserve(rest.size() - (end - p));
    joined.append(rest.substr(0, p)).append(rest.substr(end));
    action = std::move(joined);
    return TrimBlanks(action);
}

}  // namespace

std::vector<CActionTarget> ReadActionTargets(std::string_view strAction) {
    std::vector<CActionTarget> targets;
    std::string action(strAction);
    std::string_view rest = action;
    std::size_t p = 0, dot = 0, end = 0;
    while (FindAssignment(rest, p, dot, end)) {
        targets.push_back({std::string(rest.substr(p + 1, dot - p - 1)),
                           std::string(rest.substr(dot + 1, end - dot - 1))});
        ReadAssignedValue(AfterName(action, rest, p, end), rest);
    }
    return targets;
}

bool IsComputedValue(std::string_view strValue) {
    return HoldsArithmetic(strValue);
}

bool ReadAction(std::string_view strAction, std::vector<CActionStep>& steps) {
    steps.clear();
    std::string_view rest = strAction;
    std::size_t p = 0, dot = 0, end = 0;
    while (FindAssignment(rest, p, dot, end)) {
        if (p != 0)
            return false;
        CActionStep step;
        step.strConcept = rest.substr(1, dot - 1);
        step.strProperty = rest.substr(dot + 1, end - dot - 1);
        step.strPlain = ReadAssignedValue(TrimBlanks(rest.substr(end)), rest);
        step.strQuoted = QuotedValue(step.strPlain);
        steps.push_back(step);
    }
    return true;
}

void ExecuteAction(CRule& rule, std::string_view strAction) {
    CRuleBuffers buffers;
    ExecuteAction(rule, strAction, buffers);
}

void ExecuteAction(CRule& rule, std::string_view strAction, CRuleBuffers& buffers) {
    CZenkorDoc& doc = *rule.m_pDoc;
    std::string action = std::exchange(buffers.strAction, std::string());
    action.assign(strAction);
    // What is left of the action, blanks trimmed after the first assignment;
    // a view into `action`, which changes only when text comes before a token.
    std::string_view rest = action;
    std::string strConcept;
    std::string strProperty;
    std::size_t p = 0, dot = 0, end = 0;
    while (FindAssignment(rest, p, dot, end)) {
        AssignBytes(strConcept, rest.data() + p + 1, dot - p - 1);
        AssignBytes(strProperty, rest.data() + dot + 1, end - dot - 1);
        std::string_view value = ReadAssignedValue(AfterName(action, rest, p, end), rest);

        std::string_view strType = LookupType(doc, strConcept, strProperty);
        std::string strValue;
        if (IsQuotedType(strType)) {
            strValue.assign(QuotedValue(value));
        } else if (HoldsArithmetic(value)) {
            strValue = EvaluateArithmetic(rule, value);
        } else {
            strValue.assign(value);
        }
        // An action adds a "Multi-Value" value only when the slot lacks it.
        StoreValue(doc, strConcept, strProperty, strType, std::move(strValue),
                   EMultiValueRepeat::Skip);
    }
    buffers.strAction = std::move(action);
}

std::string EvaluateArithmetic(CRule& rule, std::string_view strExpression) {
    CZenkorDoc& doc = *rule.m_pDoc;
    CRewriteText text{std::string(strExpression)};
    CRewriteText::CReference ref;
    std::string strOperand;
    while (text.NextReference('@', CArithmeticNameEnd(), ref)) {
        const CValueList* pSlot = FindSlot(doc, CSlotKey(ref.Concept(), ref.Property()));
        OperandOf(pSlot ? PeekFirstValue(*pSlot) : std::string_view(), true, strOperand);
        text.ReplaceAll(ref.strToken, strOperand, false);
    }
    std::string s = ApplyDateRules(rule, text.TakeText());
    return FormatTwoDecimals(EnvironmentOf(rule).tcl.EvalReal(s));
}
