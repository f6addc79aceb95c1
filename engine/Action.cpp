#include "engine/Action.h"

#include <utility>

#include "engine/DecimalText.h"
#include "engine/Notation.h"
#include "engine/RuleEnvironment.h"
#include "engine/Tcl80.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

void StoreValue(CZenkorDoc& doc, const std::string& strConcept, const std::string& strProperty,
                std::string_view strType, std::string strValue) {
    CWorkingMemory* pMemory = doc.m_pWorkingMemory.get();
    if (pMemory == nullptr)
        return;
    CSlotKey key(strConcept, strProperty);
    if (strType == "Multi-Value") {
        CValueList* pSlot = FindSlot(doc, key);
        if (pSlot == nullptr) {
            pSlot = pMemory->MakeValueList();
            pMemory->SetAt(key.View(), pSlot);
        } else if (SlotHolds(*pSlot, strValue)) {
            return;
        }
        pSlot->m_values.Add(pMemory->MakeValue(std::move(strValue)));
        return;
    }
    CValueList* pSlot = pMemory->MakeValueList();
    pSlot->m_values.Add(pMemory->MakeValue(std::move(strValue)));
    pMemory->SetAt(key.View(), pSlot);
}

// Where a property name ends in an arithmetic expression: = space ( , ) - + / *
// A function object, so that reading a name inlines the test.
struct CArithmeticNameEnd {
    bool operator()(char c) const {
        switch (c) {
            case '=':
            case ' ':
            case '(':
            case ',':
            case ')':
            case '-':
            case '+':
            case '/':
            case '*':
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

void ExecuteAction(CRule& rule, std::string_view strAction) {
    CRuleBuffers buffers;
    ExecuteAction(rule, strAction, buffers);
}

void ExecuteAction(CRule& rule, std::string_view strAction, CRuleBuffers& buffers) {
    CZenkorDoc& doc = *rule.m_pDoc;
    std::string action = std::exchange(buffers.strAction, std::string());
    action.assign(strAction);
    for (std::size_t p = action.find('@'); p != std::string::npos; p = action.find('@')) {
        std::size_t dot = action.find('.', p + 1);
        if (dot == std::string::npos)
            break;  // no reference can follow
        std::size_t end = action.find_first_of("= ", dot + 1);
        if (end == std::string::npos)
            end = action.size();
        std::string strConcept = action.substr(p + 1, dot - p - 1);
        std::string strProperty = action.substr(dot + 1, end - dot - 1);

        // The token's first occurrence is the one at p, since no "@" comes before it.
        action.erase(p, end - p);
        TrimBlanksInPlace(action);
        std::size_t semi = action.find(';');
        std::string raw = action.substr(0, semi);
        if (!raw.empty())
            raw.erase(0, 1);  // the "="
        std::string value(TrimBlanks(raw));
        action.erase(0, semi == std::string::npos ? std::string::npos : semi + 1);
        TrimBlanksInPlace(action);

        std::string_view strType = LookupType(doc, strConcept, strProperty);
        if (strType == "nominal" || strType == "string" || strType == "Multi-Value") {
            if (!value.empty())
                value.erase(0, 1);  // the opening quote
            std::size_t quote = value.find('"');
            if (quote != std::string::npos)
                value.resize(quote);
        } else if (value.find_first_of("()+-/*") != std::string::npos) {
            value = EvaluateArithmetic(rule, value);
        }
        StoreValue(doc, strConcept, strProperty, strType, std::move(value));
    }
    buffers.strAction = std::move(action);
}

std::string EvaluateArithmetic(CRule& rule, std::string_view strExpression) {
    CZenkorDoc& doc = *rule.m_pDoc;
    CRewriteText text{std::string(strExpression)};
    CRewriteText::CReference ref;
    while (text.NextReference('@', CArithmeticNameEnd(), ref)) {
        CValueList* pSlot = FindSlot(doc, CSlotKey(ref.Concept(), ref.Property()));
        text.ReplaceAll(ref.strToken, pSlot ? PeekFirstValue(*pSlot) : std::string_view(), false);
    }
    std::string s = ApplyDateRules(rule, text.TakeText());
    return FormatTwoDecimals(EnvironmentOf(rule).tcl.EvalReal(s));
}
