#include "engine/RunRecord.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/Firing.h"
#include "engine/FiringObserver.h"
#include "kb/Cluster.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

namespace {

constexpr std::uint32_t kAhead = 16;
constexpr std::size_t kListAhead = 64;  // listing does little with each rule

// Names every run through a record, for the observers that follow them.
std::uint64_t s_nRuns = 0;

}  // namespace

using EStore = CFiringRecorder::EStore;

void CIncrementalRuns::CRecord::Build(const std::vector<CCluster*>& clusters) {
    m_clusters = clusters;
    std::size_t nRules = 0;
    for (CCluster* pCluster : clusters) nRules += pCluster->m_mapRules.GetCount();
    // Every entry first, then only those that hold rules: the kind of each
    // is read from its object, far apart in memory in a large rule base, and
    // those a few places ahead are fetched meanwhile.
    std::vector<CObject*> objects;
    objects.reserve(nRules);
    m_rules.reserve(nRules);
    for (CCluster* pCluster : clusters) {
        m_versions.push_back(pCluster->m_mapRules.GetVersion());
        std::size_t n = 0;
        for (const auto& assoc : pCluster->m_mapRules) {
            objects.push_back(assoc.value);
            m_rules.push_back({nullptr, pCluster, n++});
        }
    }
    std::size_t nKept = 0;
    for (std::size_t n = 0; n < objects.size(); ++n) {
        if (n + kListAhead < objects.size())
            __builtin_prefetch(objects[n + kListAhead]);
        CObject* pObject = objects[n];
        if (pObject == nullptr || !pObject->IsKindOf(&CRule::classInfo))
            continue;
        m_rules[nKept] = m_rules[n];
        m_rules[nKept++].pRule = static_cast<CRule*>(pObject);
    }
    m_rules.resize(nKept);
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
    if (m_slots.empty())
        ReserveSlots(memory.GetCount());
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
        SetStart(nKey, pSlot);
        MarkDirty(nKey, 0);
    }
    for (std::uint32_t nKey : m_writers) {
        CSlot& slot = Live(nKey);
        if (!slot.bInMemory && slot.nStores > 0)
            m_waiting.Insert({FirstStore(slot), nKey});
    }

    std::size_t nFirings = 0;
    CFiringRecorder::CScope scope(this);
    std::uint32_t nRepeatFrom = 0;  // held rules before this one were shown
    auto ShowRepeated = [&](std::uint32_t nUntil) {
        m_held.ForEach(nRepeatFrom, nUntil,
                       [&](std::uint32_t nHeld) { pObserver->OnRuleRepeated(nHeld); });
    };
    const std::uint32_t nRules = static_cast<std::uint32_t>(m_rules.size());
    if (m_reads.empty())
        m_reads.reserve(2 * m_rules.size());  // most rules read a slot or two
    for (std::uint32_t nRule = m_scheduled.Next(0); nRule != kEnd;
         nRule = m_scheduled.Next(nRule + 1)) {
        // Only later rules are scheduled from here on.
        m_scheduled.Set(nRule, false);
        // A first run fires every rule, far apart in memory in a large rule
        // base: those a few places ahead are fetched while this one fires.
        if (bFirst && nRule + kAhead < nRules) {
            __builtin_prefetch(m_rules[nRule + kAhead].pRule);
            const std::string& strCondition = m_rules[nRule + kAhead / 2].pRule->GetCondition();
            __builtin_prefetch(strCondition.data());
            __builtin_prefetch(strCondition.data() + strCondition.size());  // its end (the NUL)
        }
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
    if (!m_bListed)
        ListReaders();
    if (2 * (m_nReadWaste + m_nStoreWaste) > m_reads.size() + m_stores.size() &&
        m_nReadWaste + m_nStoreWaste > 4096)
        Compact();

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
    const std::uint32_t* pOldReads = m_reads.data() + old.nReads;
    if (old.nReadCount != m_current.reads.size() ||
        !std::equal(m_current.reads.begin(), m_current.reads.end(), pOldReads)) {
        if (m_bListed) {
            for (std::uint32_t n = 0; n < old.nReadCount; ++n)
                runrecord::EraseSorted(m_slots[pOldReads[n]].readers, nRule);
            for (std::uint32_t nKey : m_current.reads)
                runrecord::InsertSorted(m_slots[nKey].readers, nRule);
        }
        Place(m_reads, m_nReadWaste, old.nReads, old.nReadCount, old.nReadRoom,
              m_current.reads);
    }
    if (old.bOutside != m_current.bOutside) {
        if (m_current.bOutside)
            runrecord::InsertSorted(m_outside, nRule);
        else
            runrecord::EraseSorted(m_outside, nRule);
        old.bOutside = m_current.bOutside;
    }
    if (old.bHeld != m_current.bHeld) {
        m_held.Set(nRule, m_current.bHeld);
        old.bHeld = m_current.bHeld;
    }
    m_movedConcept.Set(nRule, m_current.pConcept != nullptr);
    m_movedProperty.Set(nRule, m_current.pProperty != nullptr);
    old.pConcept = m_current.pConcept;
    old.pProperty = m_current.pProperty;
    const CStore* pOldStores = m_stores.data() + old.nStores;
    if (old.nStoreCount != m_current.stores.size() ||
        !std::equal(m_current.stores.begin(), m_current.stores.end(), pOldStores)) {
        for (std::uint32_t n = 0; n < old.nStoreCount; ++n) Forget(nRule, n, pOldStores[n]);
        for (std::uint32_t n = 0; n < m_current.stores.size(); ++n)
            Learn(nRule, n, m_current.stores[n]);
        for (std::uint32_t n = 0; n < old.nStoreCount; ++n)
            MarkDirty(pOldStores[n].nKey, nRule + 1);
        for (const CStore& store : m_current.stores) MarkDirty(store.nKey, nRule + 1);
        Place(m_stores, m_nStoreWaste, old.nStores, old.nStoreCount, old.nStoreRoom,
              m_current.stores);
    }
    // The stores went to working memory as this rule made them.
    for (const CStore& store : m_current.stores) {
        CSlot& slot = Live(store.nKey);
        slot.nFresh = nRule + 1;
        if (!slot.bInMemory) {
            slot.bInMemory = true;
            m_waiting.Erase({FirstStore(slot), store.nKey});
        }
    }
    m_current.reads.clear();
    m_current.stores.clear();
}

template <class T>
void CIncrementalRuns::CRecord::Place(std::vector<T>& pool, std::size_t& nWaste,
                                      std::uint32_t& nAt, std::uint32_t& nCount,
                                      std::uint32_t& nRoom, const std::vector<T>& items) {
    if (items.size() <= nRoom) {
        std::copy(items.begin(), items.end(), pool.begin() + nAt);
        nCount = static_cast<std::uint32_t>(items.size());
        return;
    }
    if (pool.size() + items.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the record of a run outgrew its index");
    pool.insert(pool.end(), items.begin(), items.end());
    nWaste += nRoom;
    nAt = static_cast<std::uint32_t>(pool.size() - items.size());
    nCount = nRoom = static_cast<std::uint32_t>(items.size());
}

void CIncrementalRuns::CRecord::Compact() {
    std::vector<std::uint32_t> reads;
    std::vector<CStore> stores;
    reads.reserve(m_reads.size() - m_nReadWaste);
    stores.reserve(m_stores.size() - m_nStoreWaste);
    for (CFiring& firing : m_firings) {
        reads.insert(reads.end(), m_reads.begin() + firing.nReads,
                     m_reads.begin() + firing.nReads + firing.nReadCount);
        firing.nReads = static_cast<std::uint32_t>(reads.size() - firing.nReadCount);
        firing.nReadRoom = firing.nReadCount;
        for (std::uint32_t n = 0; n < firing.nStoreCount; ++n)
            stores.push_back(std::move(m_stores[firing.nStores + n]));
        firing.nStores = static_cast<std::uint32_t>(stores.size() - firing.nStoreCount);
        firing.nStoreRoom = firing.nStoreCount;
    }
    m_reads.swap(reads);
    m_stores.swap(stores);
    m_nReadWaste = 0;
    m_nStoreWaste = 0;
}

void CIncrementalRuns::CRecord::ListReaders() {
    // By counting: every slot's readers placed in one array, in rule order,
    // then each slot's copied out at once.
    std::vector<std::uint32_t> starts(m_slots.size() + 1, 0);
    for (const CFiring& firing : m_firings)
        for (std::uint32_t n = 0; n < firing.nReadCount; ++n)
            ++starts[m_reads[firing.nReads + n] + 1];
    for (std::size_t nKey = 0; nKey < m_slots.size(); ++nKey) starts[nKey + 1] += starts[nKey];
    std::vector<std::uint32_t> readers(starts.back());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::uint32_t nRule = 0; nRule < m_firings.size(); ++nRule) {
        const CFiring& firing = m_firings[nRule];
        for (std::uint32_t n = 0; n < firing.nReadCount; ++n)
            readers[next[m_reads[firing.nReads + n]]++] = nRule;
    }
    for (std::size_t nKey = 0; nKey < m_slots.size(); ++nKey)
        m_slots[nKey].readers.assign(readers.begin() + starts[nKey],
                                     readers.begin() + starts[nKey + 1]);
    m_bListed = true;
}
