/*
 * Picks what a rule fires with: the services of its interpreter view, or shared fallbacks when it
 * has no such view.
 */
#include "engine/RuleEnvironment.h"

#include "engine/InterpreterView.h"
#include "kb/Rule.h"

CRuleEnvironment EnvironmentOf(const CRule& rule) {
    if (auto* pView = dynamic_cast<CInterpreterView*>(rule.m_pView))
        return CRuleEnvironment{pView->GetInterpreter(),
                                pView->GetPromptPort(),
                                pView->GetClock(),
                                pView->GetFiringObserver(),
                                pView,
                                &pView->GetRuleBuffers()};
    // All three are stateless.
    static const CTcl80 tcl;
    // The references handed back outlive this call, so the fallbacks must be static.
    static CNoPromptPort noPrompts;
    static const CLocalClock clock;
    return CRuleEnvironment{tcl, noPrompts, clock, nullptr, nullptr, nullptr};
}
