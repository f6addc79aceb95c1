#pragma once

#include <string>

class CCluster;
class CRule;

// Told about every rule the engine fires, after the rule's prompts and before
// its action runs. The trace of `fulbex-kb consult` is one; the recorder of
// conclusions behind the growers' explanations (ConclusionRecorder.h) another.
class CFiringObserver {
  public:
    virtual ~CFiringObserver() = default;
    // pCluster is null when a rule is fired on its own, outside a cluster.
    // strExpression is the translated text handed to EvalCondition.
    virtual void OnRuleFired(const CCluster* pCluster, const CRule& rule,
                             const std::string& strExpression, bool bHeld) = 0;
    // Whether strExpression matters. Rules watched by an observer that wants
    // it take the textual path; for one that does not, the compiled path may
    // decide and strExpression is then empty.
    virtual bool WantsExpression() const { return true; }
};
