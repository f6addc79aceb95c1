#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ConditionWalk.h"
#include "engine/FiringObserver.h"

class CInterpreterView;
class CZenkorDoc;

// What a held rule's condition met in working memory when it fired.
struct CClauseSeen {
    CConditionClause clause;
    // A compared clause whose slot held the value: any value of a
    // "Multi-Value" slot, the first of any other.
    bool bMatched = false;
};

// One rule that held, and the values its action assigns in quotes.
struct CRuleFiring {
    std::string strCluster;  // empty for a rule fired on its own
    std::string strRule;
    std::vector<CClauseSeen> listClauses;
    struct CConclusion {
        std::string strConcept;
        std::string strProperty;
        std::string strValue;
    };
    std::vector<CConclusion> listConclusions;
};

// A firing observer that keeps, for the rules that held, which values they
// concluded and what their conditions met, so that a screen can say why a
// conclusion stands without running anything again. It does not need the
// translated text, so rules it watches still take the compiled path, and it
// follows repeated runs: a rule that need not fire again is given the
// firing it recorded for that place last time. Another observer installed
// before it is passed every firing as well.
class CConclusionRecorder : public CFiringObserver {
  public:
    void OnRuleFired(const CCluster* pCluster, const CRule& rule, const std::string& strExpression,
                     bool bHeld) override;
    bool WantsExpression() const override { return m_pNext && m_pNext->WantsExpression(); }
    bool FollowsRepeatedRuns() const override {
        return m_pNext == nullptr || m_pNext->FollowsRepeatedRuns();
    }
    bool BeginRepeatedRun(std::uint64_t nPrevious, std::uint64_t nRun) override;
    void OnFiringPlace(std::size_t nPlace) override;
    void OnRuleRepeated(std::size_t nPlace) override;
    void EndRepeatedRun() override;

    void SetNext(CFiringObserver* pNext) { m_pNext = pNext; }
    CFiringObserver* GetNext() const { return m_pNext; }

    // Forgets every firing (what it keeps to follow repeated runs stays).
    void Clear() { m_listFirings.clear(); }
    const std::vector<CRuleFiring>& GetFirings() const { return m_listFirings; }
    // The firings that assigned strValue to the slot, in firing order.
    std::vector<const CRuleFiring*> Concluding(std::string_view strConcept,
                                               std::string_view strProperty,
                                               std::string_view strValue) const;

  private:
    CFiringObserver* m_pNext = nullptr;
    std::vector<CRuleFiring> m_listFirings;
    // For repeated runs: the run last followed, and what each place's last
    // firing left (nothing: it did not hold or concluded nothing by value).
    std::uint64_t m_nRun = 0;
    bool m_bInRun = false;
    std::size_t m_nPlace = 0;
    std::vector<std::optional<CRuleFiring>> m_listByPlace;
};

// Puts the recorder on the document's first interpreter view for as long as
// it lives, the view's own observer chained behind it, and restores that
// observer afterwards. Does nothing when the document has no such view.
class CRecordingScope {
  public:
    CRecordingScope(CZenkorDoc& doc, CConclusionRecorder& recorder);
    ~CRecordingScope();
    CRecordingScope(const CRecordingScope&) = delete;
    CRecordingScope& operator=(const CRecordingScope&) = delete;

  private:
    CInterpreterView* m_pView = nullptr;
    CConclusionRecorder& m_recorder;
};

// The assignments of an action whose value is in double quotes, in order;
// "@C.P = \"V\";" gives (C, P, V).
std::vector<CRuleFiring::CConclusion> QuotedAssignments(std::string_view strAction);
