#include "engine/CompiledCondition.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/Action.h"
#include "engine/FiringRecorder.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Property.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

// Rule actions read once into steps, and performed from them.

bool CCompiledConditions::HoldsAction(const CEntry& entry, const std::string& strAction,
                                      const CZenkorDoc& doc) const {
    if (!entry.bActionRead)
        return false;
    // The condition's check, just before, made sure of the rule.
    if (entry.nCheckedVersion == doc.GetKbVersion())
        return true;
    return std::string_view(m_chars).substr(entry.nAction, entry.nActionLength) == strAction;
}

void CCompiledConditions::PerformAction(CRule& rule, CZenkorDoc& doc, CEntry* pEntry,
                                        CRuleBuffers& buffers) {
    CEntry& entry = pEntry ? *pEntry : m_mapRules[&rule];
    CRun run(*this);
    const std::string& strAction = rule.GetAction();
    if (entry.pRule != &rule)
        Make(entry, rule, doc);
    if (!HoldsAction(entry, strAction, doc)) {
        if (entry.bActionRead)
            Make(entry, rule, doc);  // made again whole: its old parts are counted unused
        ReadSteps(entry, strAction, doc);
    }
    if (!entry.bActionSteps) {
        ExecuteAction(rule, strAction, buffers);
        return;
    }
    static const std::string kNoType;
    for (std::size_t n = 0; n < entry.nStepCount; ++n) {
        const CStep& step = m_steps[entry.nSteps + n];
        // The lookup ExecuteAction makes, with its cursor effects.
        const CSharedRef& ref = Found(step.nShared, doc);
        MoveCursors(doc, ref.pConcept, ref.pProperty);
        const std::string& strType = ref.pProperty ? ref.pProperty->GetType() : kNoType;
        // The store may reach the recorder, which may change working memory but
        // not the references: the key is copied out before.
        std::string_view strKey = ref.strKey;
        std::uint32_t nKeyHash = ref.nKeyHash;
        if (IsMultiValueType(strType)) {
            StoreHeld(m_listShared[step.nShared], step, doc);
        } else if (IsQuotedType(strType)) {
            StoreValueAt(doc, strKey, nKeyHash, strType, m_texts[step.nQuoted],
                         EMultiValueRepeat::Skip);
        } else if (step.bComputed) {
            std::string strValue = EvaluateArithmetic(rule, m_texts[step.nPlain]);
            StoreValueAt(doc, strKey, nKeyHash, strType, strValue, EMultiValueRepeat::Skip);
        } else {
            StoreValueAt(doc, strKey, nKeyHash, strType, m_texts[step.nPlain],
                         EMultiValueRepeat::Skip);
        }
    }
}

void CCompiledConditions::StoreHeld(CSharedRef& ref, const CStep& step, CZenkorDoc& doc) {
    // Where the slot was last found holding the value: a look there settles
    // most stores of a value many rules conclude.
    const std::string& strValue = m_texts[step.nQuoted];
    CHeld& held = m_held[step.nHeld];
    const CValueList* pSlot = SlotOf(ref, doc);
    if (pSlot && pSlot == held.pSlot && held.nAt < pSlot->GetSize()) {
        const CValue* pValue = pSlot->GetValue(held.nAt);
        if (pValue && pValue->GetText() == strValue) {
            if (CFiringRecorder* pRecorder = CFiringRecorder::Current())
                pRecorder->OnStoreHashed(ref.strKey, ref.nKeyHash,
                                         CFiringRecorder::EStore::AppendSkip, strValue);
            return;
        }
    }
    std::uint32_t nKeyHash = ref.nKeyHash;
    StoreValueAt(doc, ref.strKey, nKeyHash, kTypeMultiValue, strValue, EMultiValueRepeat::Skip);
    held = CHeld{};
    pSlot = SlotOf(m_listShared[step.nShared], doc);
    // From the end: a value the slot did not hold was appended there, and any
    // place that holds it serves the next look.
    for (std::size_t n = pSlot ? pSlot->GetSize() : 0; n-- > 0;) {
        const CValue* pValue = pSlot->GetValue(n);
        if (pValue && pValue->GetText() == strValue) {
            held.pSlot = pSlot;
            held.nAt = n;
            break;
        }
    }
}

void CCompiledConditions::ReadSteps(CEntry& entry, std::string_view strAction,
                                    const CZenkorDoc& doc) {
    entry.bActionRead = true;
    entry.bActionSteps = false;
    entry.nStepCount = 0;
    entry.nAction = static_cast<std::uint32_t>(m_chars.size());
    entry.nActionLength = static_cast<std::uint32_t>(strAction.size());
    entry.nSteps = static_cast<std::uint32_t>(m_steps.size());
    m_chars.append(strAction);
    std::vector<CActionStep> steps;
    if (!ReadAction(strAction, steps) || steps.size() > UINT16_MAX)
        return;
    for (const CActionStep& read : steps) {
        CStep step;
        step.nShared = InternRef(read.strConcept, read.strProperty, doc);
        step.nQuoted = InternText(read.strQuoted);
        step.nPlain = InternText(read.strPlain);
        step.bComputed = IsComputedValue(read.strPlain);
        // One record of "the slot holds the value" for each pair, shared by
        // every action that stores it.
        auto [it, bNew] =
            m_mapHeld.try_emplace((static_cast<std::uint64_t>(step.nShared) << 32) | step.nQuoted,
                                  static_cast<std::uint32_t>(m_held.size()));
        if (bNew)
            m_held.emplace_back();
        step.nHeld = it->second;
        m_steps.push_back(step);
    }
    entry.bActionSteps = true;
    entry.nStepCount = static_cast<std::uint16_t>(steps.size());
}
