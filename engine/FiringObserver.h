#pragma once

#include <cstddef>
#include <cstdint>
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

    // Repeated runs (IncrementalRun.h) fire only the rules a change of
    // working memory reaches. An observer that can keep what it made of each
    // rule's firing says so here; any other observer makes runs fire every
    // rule as they do without repeated runs.
    virtual bool FollowsRepeatedRuns() const { return false; }
    // A run of a repeated inference starts: nRun names it, nPrevious the
    // last run of the same record (0: none). The observer answers whether it
    // saw that run from start to end and still holds what it made of every
    // place; if not, every rule of this run fires. Called only when
    // FollowsRepeatedRuns().
    virtual bool BeginRepeatedRun(std::uint64_t /*nPrevious*/, std::uint64_t /*nRun*/) {
        return false;
    }
    // During such a run, before each firing: its place in the run's order.
    virtual void OnFiringPlace(std::size_t /*nPlace*/) {}
    // During such a run, in order among the firings: a rule not fired again
    // whose last firing held; it would fire exactly as it did then.
    virtual void OnRuleRepeated(std::size_t /*nPlace*/) {}
    virtual void EndRepeatedRun() {}
};
