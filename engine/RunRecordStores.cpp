/*
 * Keeps, per slot key, a record of the stores that rules made, ordered by position. Learn adds a
 * store and Forget takes one out; both update the slot's counts, its places per AppendSkip value
 * and, through MoveFirst, the sorted list of each such value's first place. Both also take the
 * slot out of m_waiting before changing it and put it back afterwards, because the entry there is
 * built from the slot's first store. InternNew creates a slot on first contact and captures its
 * starting content, which MarkInStart and MoveFirst compare values with.
 */
#include "engine/RunRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_set>

using EStore = CFiringRecorder::EStore;

// Moves the value's entry among the first places from oldFirst to
// newFirst (kNoPos: none).
void CIncrementalRuns::CRecord::MoveFirst(CSlot& slot, Pos oldFirst, Pos newFirst,
                                          const std::string* pValue) {
    bool bInStart = false;
    if (oldFirst != kNoPos) {
        // The list is sorted by position, so the entry can be rewritten in place only while it
        // stays strictly between its neighbours. With firsts at 3, 8 and 12, moving 8 to 10 keeps
        // the order, but moving it to 15 needs the erase and insert below.
        auto it = FirstFrom(slot.firsts, oldFirst);
        if (it != slot.firsts.end() && it->pos == oldFirst) {
            // Most moves keep the entry between its neighbours: it stays.
            if (newFirst != kNoPos && (it == slot.firsts.begin() || (it - 1)->pos < newFirst) &&
                (it + 1 == slot.firsts.end() || newFirst < (it + 1)->pos)) {
                it->pos = newFirst;
                return;
            }
            // The value is unchanged by a move, so its flag is carried over instead of searching
            // the start again.
            bInStart = it->bInStart;
            slot.firsts.erase(it);
        }
    } else if (slot.start.bPresent) {
        bInStart = std::find(slot.start.values.begin(), slot.start.values.end(), *pValue) !=
                   slot.start.values.end();
    }
    if (newFirst != kNoPos)
        slot.firsts.insert(FirstFrom(slot.firsts, newFirst), {newFirst, pValue, bInStart});
}

// The slot's start changed: which first stores add to it is told again.
void CIncrementalRuns::CRecord::MarkInStart(CSlot& slot) {
    if (slot.firsts.empty())
        return;
    std::unordered_set<std::string_view> start(slot.start.values.begin(), slot.start.values.end());
    for (CFirst& first : slot.firsts) first.bInStart = start.contains(*first.pValue);
}

// Must match an earlier Learn of the same store, since the counts are decremented without a check.
void CIncrementalRuns::CRecord::Forget(std::uint32_t nRule, std::uint32_t nAt,
                                       const CStore& store) {
    CSlot& slot = Live(store.nKey);
    Pos pos = runrecord::PosOf(nRule, nAt);
    const bool bWaiting = !slot.bInMemory && slot.nStores > 0;
    // Has to come before any change: once the store is gone, FirstStore may give another position
    // and the old entry would not be found.
    if (bWaiting)
        m_waiting.Erase({FirstStore(slot), store.nKey});
    if (slot.bMapped)
        if (auto it = slot.stores.find(pos); it != slot.stores.end())
            m_spare.push_back(slot.stores.extract(it));
    --slot.nStores;
    m_written[store.nKey] = slot.nStores != 0;
    if (store.nStore != EStore::AppendSkip) {
        --slot.nNotSkip;
    } else if (auto it = slot.places.find(store.strValue); it != slot.places.end()) {
        auto& places = it->second;
        auto itPos = std::lower_bound(places.begin(), places.end(), pos);
        if (itPos != places.end() && *itPos == pos) {
            bool bFirst = itPos == places.begin();
            places.erase(itPos);
            // With places 3, 7 and 9, forgetting 3 moves the entry to 7; forgetting a lone 3
            // passes kNoPos and removes it. This precedes erasing the value from slot.places,
            // because the entry points to that map's key.
            if (bFirst)
                MoveFirst(slot, pos, places.empty() ? kNoPos : places.front(), &it->first);
        }
        if (places.empty())
            slot.places.erase(it);
    }
    if (bWaiting && slot.nStores > 0)
        m_waiting.Insert({FirstStore(slot), store.nKey});
}

// Puts the store in the slot's map of every store, its node one that
// served before where there is one, in place of an allocation.
void CIncrementalRuns::CRecord::PutStore(CSlot& slot, Pos pos, EStore nStore,
                                         const std::string& strValue) {
    if (m_spare.empty()) {
        slot.stores[pos] = {nStore, strValue};
        return;
    }
    CStores::node_type node = std::move(m_spare.back());
    m_spare.pop_back();
    node.key() = pos;
    node.mapped().first = nStore;
    node.mapped().second = strValue;
    auto result = slot.stores.insert(std::move(node));
    // Inserting a node leaves an existing element at the same position untouched, so the new
    // content is assigned here.
    if (!result.inserted)
        result.position->second = {nStore, strValue};
}

void CIncrementalRuns::CRecord::Learn(std::uint32_t nRule, std::uint32_t nAt, const CStore& store) {
    CSlot& slot = Live(store.nKey);
    Pos pos = runrecord::PosOf(nRule, nAt);
    if (!slot.bInMemory && slot.nStores > 0)
        m_waiting.Erase({FirstStore(slot), store.nKey});
    if (store.nStore != EStore::AppendSkip) {
        ++slot.nNotSkip;
        // While a slot has only AppendSkip stores, slot.places alone describes them and no map is
        // kept.
        if (!slot.bMapped) {
            // The first store of its kind: the map of every store is made
            // from the AppendSkip stores' places, once.
            slot.bMapped = true;
            for (const auto& [strValue, places] : slot.places)
                for (Pos place : places) PutStore(slot, place, EStore::AppendSkip, strValue);
        }
    }
    if (slot.bMapped)
        PutStore(slot, pos, store.nStore, store.strValue);
    ++slot.nStores;
    m_written[store.nKey] = 1;
    // The flag keeps a key from being listed twice in m_writers, even after its stores are
    // forgotten and learned again.
    if (!slot.bWriter) {
        slot.bWriter = true;
        m_writers.push_back(store.nKey);
    }
    if (store.nStore == EStore::AppendSkip) {
        auto it = slot.places.try_emplace(store.strValue).first;
        auto& places = it->second;
        Pos oldFirst = places.empty() ? kNoPos : places.front();
        places.insert(std::lower_bound(places.begin(), places.end(), pos), pos);
        if (pos < oldFirst)
            MoveFirst(slot, oldFirst, pos, &it->first);
    }
    if (!slot.bInMemory)
        m_waiting.Insert({FirstStore(slot), store.nKey});
}

void CIncrementalRuns::CRecord::ReserveSlots(std::size_t nSlots) {
    nSlots = std::min<std::size_t>(nSlots + 16, std::size_t{1} << 24);
    m_slots.reserve(nSlots);
    m_keys.reserve(nSlots);
    m_hashes.reserve(nSlots);
    m_written.reserve(nSlots);
    m_startPresent.reserve(nSlots);
    // The index gets a power-of-two size at least twice the slots: a request for 100 becomes 116,
    // then 256 entries.
    const std::size_t nIndex = std::bit_ceil(2 * nSlots);
    if (nIndex > m_index.size()) {
        std::vector<CIndexEntry> index(nIndex);
        m_index.swap(index);
        for (std::uint32_t n = 0; n < m_slots.size(); ++n) IndexSlot(m_hashes[n], n);
    }
}

// A key met for the first time.
std::uint32_t CIncrementalRuns::CRecord::InternNew(std::string_view strKey, std::uint32_t nHash) {
    auto nKey = static_cast<std::uint32_t>(m_slots.size());
    // Checked before anything is appended, so a throw leaves the parallel vectors equally long.
    if (strKey.size() > std::numeric_limits<std::uint32_t>::max() || nKey == kNone)
        throw std::length_error("a slot key too long or too many slots for the record");
    m_keys.emplace_back(strKey);
    // Keeps the index at most half full: the 33rd slot needs 66 entries, so 64 grow to 128.
    // Existing slots are indexed again from their saved hashes, and the new one is added below.
    if (2 * (m_slots.size() + 1) > m_index.size()) {
        std::vector<CIndexEntry> index(std::max<std::size_t>(64, 2 * m_index.size()));
        m_index.swap(index);
        for (std::uint32_t n = 0; n < m_slots.size(); ++n) IndexSlot(m_hashes[n], n);
    }
    CSlot& slot = m_slots.emplace_back();
    m_hashes.push_back(nHash);
    m_written.push_back(0);
    IndexSlot(nHash, nKey);
    // Touched for the first time in this run, and no store of this run
    // came before: what it holds is what the run started with.
    runrecord::TakeContent(slot.start, m_pMemory->FindList(strKey, nHash));
    slot.nRun = m_nEpoch;
    slot.bInMemory = slot.start.bPresent;
    m_startPresent.push_back(slot.start.bPresent);
    // WalkAll compares this total with the starting slots it met, to tell whether any has
    // vanished.
    m_nStartPresent += slot.start.bPresent;
    slot.nFresh = m_nRule;
    slot.nDirtyFrom = kEnd;
    return nKey;
}
