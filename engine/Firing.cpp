#include "engine/Firing.h"

#include <optional>
#include <string>

#include "engine/Action.h"
#include "engine/CompiledCondition.h"
#include "engine/ConditionWalk.h"
#include "engine/FiringObserver.h"
#include "engine/FiringRecorder.h"
#include "engine/IncrementalRun.h"
#include "engine/InterpreterView.h"
#include "engine/Notation.h"
#include "engine/RuleEnvironment.h"
#include "engine/Tcl80.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

void RunInference(CZenkorDoc& doc, std::string_view strInference) {
    // Declared outside the if so that it lasts through the cluster loop below and not just to the
    // end of the block.
    std::optional<CCompiledConditions::CRun> run;
    if (auto* pView = dynamic_cast<CInterpreterView*>(doc.GetFirstView())) {
        run.emplace(pView->GetCompiledConditions());
        CIncrementalRuns& runs = pView->GetIncrementalRuns();
        CFiringObserver* pObserver = pView->GetFiringObserver();
        // An incremental run works directly on working memory and installs itself as the current
        // recorder. A run begun while another recorder is installed therefore fires plainly, and
        // its reads and stores still reach that recorder.
        if (runs.IsEnabled() && (pObserver == nullptr || pObserver->FollowsRepeatedRuns()) &&
            doc.m_pWorkingMemory && CFiringRecorder::Current() == nullptr) {
            runs.Run(doc, strInference, *pView);
            return;
        }
    }
    CInference* pInference = nullptr;
    if (!doc.m_mapInferences.Lookup(strInference, pInference))
        return;
    for (const std::string& strCluster : pInference->m_listClusters) {
        CCluster* pCluster = nullptr;
        if (!doc.m_mapClusters.Lookup(strCluster, pCluster))
            return;
        FireCluster(*pCluster, doc);
    }
}

namespace {

// The document's first view as an interpreter view, cast again only when the
// first view changes (a cluster's rules all find the same one).
class CFirstView {
  public:
    CFirstView() = default;
    // Knowing the view to be this interpreter view.
    explicit CFirstView(CInterpreterView& view)
        : m_bKnown(true), m_pView(&view), m_pInterpreterView(&view) {}

    CInterpreterView* Of(CView* pView) {
        // Compared by address. A failed cast is remembered too, so a view of another kind is not
        // cast again for each rule.
        if (!m_bKnown || pView != m_pView) {
            m_pView = pView;
            m_pInterpreterView = dynamic_cast<CInterpreterView*>(pView);
            m_bKnown = true;
        }
        return m_pInterpreterView;
    }

  private:
    bool m_bKnown = false;
    CView* m_pView = nullptr;
    CInterpreterView* m_pInterpreterView = nullptr;
};

// What observers are told of a firing decided without a translated text.
const std::string kNoExpression;

// The firing through the rule's translated text, out of the line of the
// compiled firings.
[[gnu::noinline]] bool FireTextually(CRule& rule, const CCluster* pCluster);

// FireRule, with the compiled-condition entry a cluster run keeps for the
// rule (null: looked up by rule) and the view cast its caller keeps.
bool Fire(CRule& rule, CZenkorDoc& doc, const CCluster* pCluster,
          CCompiledConditions::CEntry* pEntry, CFirstView& firstView) {
    // Set only when they change: a run over many rules then leaves their
    // objects clean, with nothing to write back.
    if (rule.m_pDoc != &doc)
        rule.m_pDoc = &doc;
    if (CView* pFirst = doc.GetFirstView(); rule.m_pView != pFirst)
        rule.m_pView = pFirst;
    CInterpreterView* pView = firstView.Of(rule.m_pView);
    if (pView) {
        CFiringObserver* pObserver = pView->GetFiringObserver();
        CCompiledConditions& compiled = pView->GetCompiledConditions();
        if (compiled.IsEnabled() && (pObserver == nullptr || !pObserver->WantsExpression())) {
            std::optional<bool> held;
            if (pEntry)
                held = compiled.EvaluateStanding(rule, doc, *pEntry);
            if (!held) {
                const CTcl80& tcl = pView->GetInterpreter();
                held = pEntry ? compiled.Evaluate(rule, doc, tcl, *pEntry)
                              : compiled.Evaluate(rule, doc, tcl);
            }
            if (held) {
                if (pObserver)
                    pObserver->OnRuleFired(pCluster, rule, kNoExpression, *held);
                if (*held)
                    compiled.PerformAction(rule, doc, pEntry, pView->GetRuleBuffers());
                return *held;
            }
        }
    }
    return FireTextually(rule, pCluster);
}

bool FireTextually(CRule& rule, const CCluster* pCluster) {
    CRuleEnvironment env = EnvironmentOf(rule);
    std::optional<CRuleBuffers> ownBuffers;
    CRuleBuffers& buffers = env.pBuffers ? *env.pBuffers : ownBuffers.emplace();
    std::string strExpression = TranslateCondition(rule, rule.GetCondition(), buffers);
    bool bHeld = env.tcl.EvalCondition(strExpression) == 1;
    // The observer the view names after the prompts, which may have changed it.
    CFiringObserver* pObserver = env.pView ? env.pView->GetFiringObserver() : nullptr;
    if (pObserver)
        pObserver->OnRuleFired(pCluster, rule, strExpression, bHeld);
    if (bHeld)
        ExecuteAction(rule, rule.GetAction(), buffers);
    buffers.strText = std::move(strExpression);
    return bHeld;
}

}  // namespace

void FireCluster(CCluster& cluster, CZenkorDoc& doc) {
    // The entries of the view the rules will find; a rule that changes the
    // view (none does) would only cost a lookup.
    CCompiledConditions::CClusterEntries* pEntries = nullptr;
    std::optional<CCompiledConditions::CRun> run;
    CFirstView firstView;
    if (CInterpreterView* pView = firstView.Of(doc.GetFirstView())) {
        run.emplace(pView->GetCompiledConditions());
        pEntries =
            &pView->GetCompiledConditions().ClusterEntries(&cluster, cluster.m_mapRules.GetCount());
    }
    // The rules come in the map's order, far apart in memory in a large rule
    // base: those a few places ahead are fetched while this one fires.
    constexpr std::size_t kAhead = 16;
    const std::uint64_t nVersion = cluster.m_mapRules.GetVersion();
    if (pEntries && pEntries->nListedVersion == nVersion) {
        // The map lists the rules it listed at the last walk.
        const std::size_t nRules = pEntries->listed.size();
        for (std::size_t nAt = 0; nAt < nRules; ++nAt) {
            if (nAt + kAhead < nRules)
                pEntries->FetchAhead(nAt + kAhead);
            CCompiledConditions::CClusterEntries::CListed& listed = pEntries->listed[nAt];
            if (listed.pRule == nullptr)
                continue;
            CRule& rule = *listed.pRule;
            doc.m_pCurRule = &rule;
            Fire(rule, doc, &cluster, &pEntries->entries[nAt], firstView);
        }
        return;
    }
    std::size_t n = 0;
    for (const auto& assoc : cluster.m_mapRules) {
        std::size_t nAt = n++;
        CRule* pRule = assoc.value && assoc.value->IsKindOf(&CRule::classInfo)
                           ? static_cast<CRule*>(assoc.value)
                           : nullptr;
        if (pEntries)
            pEntries->listed[nAt] = {pRule};
        if (pRule == nullptr)
            continue;
        doc.m_pCurRule = pRule;
        Fire(*pRule, doc, &cluster, pEntries ? &pEntries->entries[nAt] : nullptr, firstView);
    }
    if (pEntries && cluster.m_mapRules.GetVersion() == nVersion)
        pEntries->nListedVersion = nVersion;
}

namespace {

// nAt must be the rule's place in this cluster's map, since it indexes the compiled entries
// directly. The current rule is not set here; the caller does that, as FireCluster and the
// incremental run do.
bool FireRuleOfCluster(CRule& rule, CZenkorDoc& doc, CCluster& cluster, std::size_t nAt,
                       CFirstView& firstView) {
    if (CInterpreterView* pView = firstView.Of(doc.GetFirstView())) {
        auto& entries =
            pView->GetCompiledConditions().ClusterEntries(&cluster, cluster.m_mapRules.GetCount());
        return Fire(rule, doc, &cluster, &entries.entries[nAt], firstView);
    }
    return Fire(rule, doc, &cluster, nullptr, firstView);
}

}  // namespace

bool FireRuleOfCluster(CRule& rule, CZenkorDoc& doc, CCluster& cluster, std::size_t nAt) {
    CFirstView firstView;
    return FireRuleOfCluster(rule, doc, cluster, nAt, firstView);
}

bool FireRuleOfCluster(CRule& rule, CZenkorDoc& doc, CCluster& cluster, std::size_t nAt,
                       CInterpreterView& view) {
    CFirstView firstView(view);
    return FireRuleOfCluster(rule, doc, cluster, nAt, firstView);
}

// With no entry given, Fire has the compiled condition looked up by the rule itself. The
// document's current rule is left as it is.
bool FireRule(CRule& rule, CZenkorDoc& doc, const CCluster* pCluster) {
    CFirstView firstView;
    return Fire(rule, doc, pCluster, nullptr, firstView);
}

namespace {

// Finds or adds the trimmed copies of concept and property in m_mapAskable.
CProperty& AskableProperty(CZenkorDoc& doc, const std::string& strConcept,
                           const std::string& strProperty, const CConcept& kbConcept,
                           const CProperty& kbProperty) {
    // Captions are copied only when a copy is made; later clauses on the same names find that copy
    // and just add values to it.
    CConcept* pCopy = nullptr;
    if (!doc.m_mapAskable.Lookup(strConcept, pCopy)) {
        pCopy = doc.MakeAskableConcept();
        pCopy->m_strName = strConcept;
        pCopy->m_strCaption = kbConcept.m_strCaption;
        doc.m_mapAskable.SetAt(strConcept, pCopy);
    }
    CProperty* pPropertyCopy = nullptr;
    if (!pCopy->m_mapProperties.Lookup(strProperty, pPropertyCopy)) {
        pPropertyCopy = doc.MakeAskableProperty();
        pPropertyCopy->m_strName = strProperty;
        pPropertyCopy->m_strCaption = kbProperty.m_strCaption;
        pCopy->m_mapProperties.SetAt(strProperty, pPropertyCopy);
    }
    return *pPropertyCopy;
}

}  // namespace

void CollectConditionValues(CZenkorDoc& doc, std::string_view strCluster,
                            std::string_view strText) {
    WalkClusterConditions(doc, strCluster, strText, [&doc](const CConditionClause& clause) {
        // Only a property that was found can yield a compared clause, since its type decides that.
        // This test therefore has to come before the pointers are dereferenced below.
        if (!clause.bCompared || clause.bSettled)
            return;
        CProperty& copy = AskableProperty(doc, clause.strConcept, clause.strProperty,
                                          *clause.pConcept, *clause.pProperty);
        // The value is its own key, so two rules comparing the same property with "red" leave one
        // entry.
        copy.m_mapAllowedValues.SetAt(clause.strValue, clause.strValue);
    });
}
