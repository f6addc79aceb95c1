#include "engine/RunRecord.h"

#include <algorithm>

#include "engine/WorkingMemoryOps.h"
#include "kb/Value.h"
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
    // A slot removed since the last run (a refresh of conclusions) mostly
    // ends as it was: its old list goes back in its place, made right when
    // the slot is next brought up to a place, rather than made value by value.
    if (m_pMemory->PutBackRemoved(m_keys[nKey], m_hashes[nKey])) {
        slot.bPutBack = true;
    } else if (slot.nNotSkip != 0) {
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
        m_waiting.Erase({FirstStore(slot), nKey});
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
    if (slot.bPutBack) {
        MendPutBack(slot, nKey, nRule);
        return;
    }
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

// Makes the list put back for the slot hold its content before rule
// nRule, and the stores the firing rule has made to it so far: values
// the content lacks are inserted and those it does not hold removed, the
// rest left as they are.
void CIncrementalRuns::CRecord::MendPutBack(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule) {
    slot.bPutBack = false;
    slot.nFresh = nRule;
    const std::string_view strKey = m_keys[nKey];
    const std::uint32_t nHash = m_hashes[nKey];
    // The values the slot should hold: a slot of values added unless held is
    // its start and the values first stored before the rule, read in place;
    // any other is put together, with the firing rule's own stores so far.
    bool bCurrent = false;
    for (const CStore& store : m_current.stores) bCurrent |= store.nKey == nKey;
    const CValueList* pList = m_pMemory->FindList(strKey, nHash);
    auto TextAt = [pList](std::size_t nAt) {
        const CValue* pValue = pList->GetValue(nAt);
        return pValue ? std::string_view(pValue->GetText()) : std::string_view();
    };
    // Mostly the list holds what it should, all of it or but a value or two:
    // the values in their places are passed over (n of them), nothing
    // changed nor told, and only those from the first difference on kept.
    std::size_t n = 0;
    m_made.clear();
    if (slot.nNotSkip == 0 && !bCurrent) {
        const std::size_t nSize = pList ? pList->GetSize() : 0;
        auto it = slot.firsts.cbegin();
        const auto itEnd = FirstFrom(slot.firsts, runrecord::PosOf(nRule));
        std::size_t nStart = 0;
        const std::size_t nStarts = slot.start.values.size();
        for (; nStart < nStarts && n < nSize &&
               runrecord::SameText(TextAt(n), slot.start.values[nStart]);
             ++nStart)
            ++n;
        if (nStart == nStarts) {
            for (; it != itEnd && n < nSize; ++it) {
                if (it->bInStart)
                    continue;
                if (!runrecord::SameText(TextAt(n), *it->pValue))
                    break;
                ++n;
            }
        }
        for (; nStart < nStarts; ++nStart) m_made.push_back(slot.start.values[nStart]);
        for (; it != itEnd; ++it)
            if (!it->bInStart)
                m_made.push_back(*it->pValue);
    } else {
        m_wanted = ContentBefore(slot, nRule);
        for (const std::string& strValue : m_wanted.values) m_made.push_back(strValue);
        for (const CStore& store : m_current.stores) {
            if (store.nKey != nKey)
                continue;
            if (store.nStore == EStore::Replace)
                m_made.clear();
            else if (store.nStore == EStore::AppendSkip &&
                     std::find(m_made.begin(), m_made.end(), store.strValue) != m_made.end())
                continue;
            m_made.push_back(store.strValue);
        }
    }
    if (pList == nullptr) {
        m_pMemory->SetValues(strKey, nHash, m_made);
        return;
    }
    const std::size_t nWanted = m_made.size();
    std::size_t nAt = 0;  // in m_made
    if (n == 0)           // put together: its values in their places are passed over here
        for (const std::size_t nSize = std::min(nWanted, pList->GetSize());
             n < nSize && runrecord::SameText(TextAt(n), m_made[n]);)
            ++n, ++nAt;
    if (nAt == nWanted && n == pList->GetSize())
        return;
    // From the first difference on, one pass looking one value ahead: a value
    // the list holds in excess is removed, one it lacks inserted in its place.
    CWorkingMemory::CSlotEdit edit = m_pMemory->Edit(strKey, nHash);
    for (; nAt < nWanted; ++nAt, ++n) {
        const std::string_view strWanted = m_made[nAt];
        const std::size_t nSize = pList->GetSize();
        if (n < nSize && runrecord::SameText(TextAt(n), strWanted))
            continue;
        if (n + 1 < nSize && runrecord::SameText(TextAt(n + 1), strWanted))
            edit.RemoveAt(n);
        else
            edit.InsertAt(n, std::string(strWanted));
    }
    while (pList->GetSize() > n) edit.RemoveAt(pList->GetSize() - 1);
}

// Makes every slot a rule stores hold what it holds before rule nRule
// in a full run. The slots whose first store comes before the rule are
// in working memory already (CreateBefore ran as the rule was reached);
// the others are not made early.
void CIncrementalRuns::CRecord::BringAll(std::uint32_t nRule) {
    CreateBefore(runrecord::PosOf(nRule), nRule);
    for (std::uint32_t nKey : m_writers) {
        CSlot& slot = Live(nKey);
        if (slot.nStores > 0 && slot.bInMemory && (slot.nFresh < nRule || slot.bPutBack))
            Bring(nKey, nRule);
    }
}

// Puts into working memory, in the order a full run creates them, the
// slots whose first store comes before pos; nRule is the rule about to fire.
void CIncrementalRuns::CRecord::CreateBefore(Pos pos, std::uint32_t nRule) {
    while (!m_waiting.empty() && m_waiting.First().first < pos) {
        std::uint32_t nKey = m_waiting.First().second;
        Live(nKey).nFresh = 0;
        Bring(nKey, nRule);
    }
}
