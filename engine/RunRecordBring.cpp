#include "engine/RunRecord.h"

#include "engine/WorkingMemoryOps.h"
#include "kb/ValueList.h"

using EStore = CFiringRecorder::EStore;

// What the slot holds before rule nRule: the run's start and every store
// of an earlier rule.
CIncrementalRuns::CRecord::CContent CIncrementalRuns::CRecord::ContentBefore(
    const CSlot& slot, std::uint32_t nRule) const {
    Pos limit = runrecord::PosOf(nRule);
    CContent content = slot.start;
    if (slot.nNotSkip == 0) {
        auto itEnd = FirstFrom(slot.firsts, limit);
        if (itEnd == slot.firsts.begin())
            return content;
        // The values are distinct: only the start's may repeat them.
        content.bPresent = true;
        for (auto it = slot.firsts.begin(); it != itEnd; ++it)
            if (!it->bInStart)
                content.values.push_back(*it->pValue);
        return content;
    }
    auto itEnd = slot.stores.lower_bound(limit);
    auto itFrom = slot.stores.begin();
    for (auto it = itEnd; it != slot.stores.begin();) {
        --it;
        if (it->second.first == EStore::Replace) {
            itFrom = it;
            break;
        }
    }
    for (auto it = itFrom; it != itEnd; ++it)
        runrecord::Apply(content, it->second.first, it->second.second);
    return content;
}

// Puts the slot, absent until now, into working memory with its content
// before rule nRule.
void CIncrementalRuns::CRecord::Create(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule) {
    if (slot.nNotSkip != 0) {
        m_pMemory->SetValues(m_keys[nKey], m_hashes[nKey], ContentBefore(slot, nRule).values);
    } else {
        // The start and the values first stored before the rule (as
        // ContentBefore gives them).
        m_made.clear();
        auto itEnd = FirstFrom(slot.firsts, runrecord::PosOf(nRule));
        for (const std::string& strValue : slot.start.values) m_made.push_back(strValue);
        for (auto it = slot.firsts.cbegin(); it != itEnd; ++it)
            if (!it->bInStart)
                m_made.push_back(*it->pValue);
        m_pMemory->SetValues(m_keys[nKey], m_hashes[nKey], m_made);
    }
    if (!slot.bInMemory) {
        m_waiting.erase({FirstStore(slot), nKey});
        slot.bInMemory = true;
    }
}

// The slot's list in working memory, to be changed in place (the journal
// is told once for all the changes; a note of nothing changed is
// harmless); or, when the slot is not there yet, an empty edit, the slot
// put there whole with its content before rule nRule.
CWorkingMemory::CSlotEdit CIncrementalRuns::CRecord::ListToChange(CSlot& slot, std::uint32_t nKey,
                                                                  std::uint32_t nRule) {
    if (slot.bInMemory)
        if (CWorkingMemory::CSlotEdit edit = m_pMemory->Edit(m_keys[nKey], m_hashes[nKey]))
            return edit;
    Create(slot, nKey, nRule);
    return {};
}

// Bring's work, for a slot that holds less than it should.
void CIncrementalRuns::CRecord::BringFrom(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule) {
    Pos from = runrecord::PosOf(slot.nFresh);
    Pos to = runrecord::PosOf(nRule);
    slot.nFresh = nRule;
    if (slot.nNotSkip == 0) {
        // Only the values first stored in between are new to the slot (a
        // slot not yet in working memory has no store before its first),
        // and of those only the ones its start did not hold: it holds the
        // start and the values first stored before nFresh.
        auto itFrom = FirstFrom(slot.firsts, from);
        auto itTo = FirstFrom(slot.firsts, to);
        if (itFrom == itTo)
            return;
        CWorkingMemory::CSlotEdit edit = ListToChange(slot, nKey, nRule);
        if (!edit)
            return;
        for (; itFrom != itTo; ++itFrom)
            if (!itFrom->bInStart)
                edit.Add(*itFrom->pValue);
        return;
    }
    auto it = slot.stores.lower_bound(from);
    if (it == slot.stores.end() || it->first >= to)
        return;
    CWorkingMemory::CSlotEdit edit = ListToChange(slot, nKey, nRule);
    if (!edit)
        return;
    for (auto itEnd = slot.stores.lower_bound(to); it != itEnd; ++it) {
        const auto& [nStore, strValue] = it->second;
        if (nStore == EStore::Replace) {
            edit = m_pMemory->Replace(m_keys[nKey], m_hashes[nKey]);
            edit.Add(strValue);
        } else if (nStore == EStore::AppendDup || !SlotHolds(edit.List(), strValue)) {
            edit.Add(strValue);
        }
    }
}

// Makes every slot a rule stores hold what it holds before rule nRule
// in a full run. The slots whose first store comes before the rule are
// in working memory already (CreateBefore ran as the rule was reached);
// the others are not made early.
void CIncrementalRuns::CRecord::BringAll(std::uint32_t nRule) {
    CreateBefore(runrecord::PosOf(nRule), nRule);
    for (std::uint32_t nKey : m_writers) {
        CSlot& slot = Live(nKey);
        if (slot.nStores > 0 && slot.bInMemory && slot.nFresh < nRule)
            Bring(nKey, nRule);
    }
}

// Puts into working memory, in the order a full run creates them, the
// slots whose first store comes before pos; nRule is the rule about to fire.
void CIncrementalRuns::CRecord::CreateBefore(Pos pos, std::uint32_t nRule) {
    while (!m_waiting.empty() && m_waiting.begin()->first < pos) {
        std::uint32_t nKey = m_waiting.begin()->second;
        Live(nKey).nFresh = 0;
        Bring(nKey, nRule);
    }
}
