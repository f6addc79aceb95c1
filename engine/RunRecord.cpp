#include "engine/RunRecord.h"

#include "engine/Firing.h"
#include "engine/FiringObserver.h"
#include "kb/Cluster.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

namespace {

// Names every run through a record, for the observers that follow them.
std::uint64_t s_nRuns = 0;

}  // namespace

using EStore = CFiringRecorder::EStore;

void CIncrementalRuns::CRecord::Build(const std::vector<CCluster*>& clusters) {
    m_clusters = clusters;
    for (CCluster* pCluster : clusters) {
        m_versions.push_back(pCluster->m_mapRules.GetVersion());
        std::size_t n = 0;
        for (const auto& assoc : pCluster->m_mapRules) {
            std::size_t nAt = n++;
            if (assoc.value == nullptr || !assoc.value->IsKindOf(&CRule::classInfo))
                continue;
            m_rules.push_back({static_cast<CRule*>(assoc.value), pCluster, nAt});
        }
    }
    m_firings.resize(m_rules.size());
    m_scheduled.Resize(m_rules.size());
    m_held.Resize(m_rules.size());
    m_movedConcept.Resize(m_rules.size());
    m_movedProperty.Resize(m_rules.size());
}

// Runs through the record; pObserver, when set, follows repeated runs.
// Declines (returns nothing, record and observer untouched) a repeated
// run whose change of working memory reaches nPlainFrom percent of the
// rules or more: firing them through the record would cost more than a
// plain run.
std::optional<std::size_t> CIncrementalRuns::CRecord::Run(bool bFirst, CFiringObserver* pObserver,
                                                          std::size_t nPlainFrom) {
    CWorkingMemory& memory = *m_pDoc->m_pWorkingMemory;
    Walk(memory);
    if (!bFirst && nPlainFrom <= 100) {
        std::size_t nReached = m_outside.size();
        for (const auto& [nKey, pSlot] : m_changed) nReached += m_slots[nKey].readers.size();
        if (!m_rules.empty() && 100 * nReached >= nPlainFrom * m_rules.size())
            return std::nullopt;  // the next walk looks at what this one did again
    }
    m_mark = m_nextMark;

    m_pMemory = &memory;
    m_waiting.clear();
    const std::uint64_t nRun = ++s_nRuns;
    if (pObserver && !pObserver->BeginRepeatedRun(bFirst ? 0 : m_nLastRun, nRun))
        bFirst = true;
    m_nLastRun = nRun;
    if (bFirst) {
        for (std::uint32_t n = 0; n < m_rules.size(); ++n) Schedule(n);
    } else {
        for (std::uint32_t nOutside : m_outside) Schedule(nOutside);
    }
    for (const auto& [nKey, pSlot] : m_changed) {
        SetStart(nKey, runrecord::ContentOf(pSlot));
        MarkDirty(nKey, 0);
    }
    for (std::uint32_t nKey : m_writers) {
        CSlot& slot = Live(nKey);
        if (!slot.bInMemory && slot.nStores > 0)
            m_waiting.insert({FirstStore(slot), nKey});
    }

    std::size_t nFirings = 0;
    CFiringRecorder::CScope scope(this);
    std::uint32_t nRepeatFrom = 0;  // held rules before this one were shown
    auto ShowRepeated = [&](std::uint32_t nUntil) {
        m_held.ForEach(nRepeatFrom, nUntil,
                       [&](std::uint32_t nHeld) { pObserver->OnRuleRepeated(nHeld); });
    };
    for (std::uint32_t nRule = m_scheduled.Next(0); nRule != kEnd;
         nRule = m_scheduled.Next(nRule + 1)) {
        // Only later rules are scheduled from here on.
        m_scheduled.Set(nRule, false);
        CreateBefore(runrecord::PosOf(nRule), nRule);
        if (pObserver) {
            ShowRepeated(nRule);
            nRepeatFrom = nRule + 1;
            pObserver->OnFiringPlace(nRule);
        }
        Fire(nRule);
        ++nFirings;
    }
    if (pObserver) {
        ShowRepeated(kEnd);
        pObserver->EndRepeatedRun();
    }
    m_nRule = kEnd;
    CreateBefore(runrecord::PosOf(kEnd), kEnd);
    for (std::uint32_t nKey : m_writers)
        if (m_slots[nKey].nStores > 0)
            Bring(nKey, kEnd);
    m_pMemory = nullptr;

    if (!m_rules.empty())
        m_pDoc->m_pCurRule = m_rules.back().pRule;
    if (std::uint32_t n = m_movedConcept.Last(); n != kEnd)
        m_pDoc->m_pCurConcept = m_firings[n].pConcept;
    if (std::uint32_t n = m_movedProperty.Last(); n != kEnd)
        m_pDoc->m_pCurProperty = m_firings[n].pProperty;
    return nFirings;
}

void CIncrementalRuns::CRecord::Fire(std::uint32_t nRule) {
    const CRuleAt& at = m_rules[nRule];
    m_nRule = nRule;
    m_current.reads.clear();
    m_current.stores.clear();
    m_current.bOutside = false;
    m_current.bHeld = false;
    m_current.pConcept = nullptr;
    m_current.pProperty = nullptr;
    m_pDoc->m_pCurRule = at.pRule;
    m_current.bHeld = FireRuleOfCluster(*at.pRule, *m_pDoc, *at.pCluster, at.nAt, *m_pView);
    // Where the firing left a cursor it moved: an observer may have moved
    // it on and back again.
    if (m_current.pConcept)
        m_current.pConcept = m_pDoc->m_pCurConcept;
    if (m_current.pProperty)
        m_current.pProperty = m_pDoc->m_pCurProperty;
    runrecord::SortUnique(m_current.reads);

    CFiring& old = m_firings[nRule];
    if (old.reads != m_current.reads) {
        for (std::uint32_t nKey : old.reads) runrecord::EraseSorted(m_slots[nKey].readers, nRule);
        for (std::uint32_t nKey : m_current.reads)
            runrecord::InsertSorted(m_slots[nKey].readers, nRule);
    }
    if (old.bOutside != m_current.bOutside) {
        if (m_current.bOutside)
            runrecord::InsertSorted(m_outside, nRule);
        else
            runrecord::EraseSorted(m_outside, nRule);
    }
    if (old.bHeld != m_current.bHeld)
        m_held.Set(nRule, m_current.bHeld);
    m_movedConcept.Set(nRule, m_current.pConcept != nullptr);
    m_movedProperty.Set(nRule, m_current.pProperty != nullptr);
    if (old.stores != m_current.stores) {
        for (std::uint32_t n = 0; n < old.stores.size(); ++n) Forget(nRule, n, old.stores[n]);
        for (std::uint32_t n = 0; n < m_current.stores.size(); ++n)
            Learn(nRule, n, m_current.stores[n]);
        for (const CStore& store : old.stores) MarkDirty(store.nKey, nRule + 1);
        for (const CStore& store : m_current.stores) MarkDirty(store.nKey, nRule + 1);
    }
    // The stores went to working memory as this rule made them.
    for (const CStore& store : m_current.stores) {
        CSlot& slot = Live(store.nKey);
        slot.nFresh = nRule + 1;
        if (!slot.bInMemory) {
            slot.bInMemory = true;
            m_waiting.erase({FirstStore(slot), store.nKey});
        }
    }
    // The old firing's buffers serve the next one.
    std::swap(old, m_current);
    m_current.reads.clear();
    m_current.stores.clear();
}
