#include "engine/RunRecord.h"

#include <stdexcept>

#include "kb/Value.h"
#include "kb/ValueList.h"

using EStore = CFiringRecorder::EStore;

// Finds the slots whose content differs from the recorded start (into
// m_changed). Every slot's start is what working memory held at the last
// walk, so only a slot changed since then can differ: with the journal's
// word for which those are, only they are looked at; otherwise all.
void CIncrementalRuns::CRecord::Walk(CWorkingMemory& memory) {
    ++m_nEpoch;
    m_changed.clear();
    const bool bNoted = m_mark.nJournal != 0 && WalkNoted(memory, m_changed);
    if (!bNoted) {
        WalkAll(memory, m_changed);
    } else if (m_bCrossCheck) {
        std::vector<std::pair<std::uint32_t, const CValueList*>> all;
        WalkAll(memory, all);
        auto noted = m_changed;
        std::sort(noted.begin(), noted.end());
        std::sort(all.begin(), all.end());
        if (noted != all)
            throw std::logic_error("working memory's journal missed a change");
    }
    m_nextMark = memory.GetJournalMark();
}

// The slots the journal noted since the last walk that differ from their
// start.
bool CIncrementalRuns::CRecord::WalkNoted(
    const CWorkingMemory& memory,
    std::vector<std::pair<std::uint32_t, const CValueList*>>& changed) {
    m_noted.resize(m_slots.size());
    return memory.ForEachChangeSince(m_mark, [&](std::string_view strKey, std::uint32_t nHash) {
        const std::uint32_t nKey = Find(strKey, nHash);
        // A key no rule touched takes what it holds as its start when one does.
        if (nKey == kNone || m_noted[nKey] == m_nEpoch)
            return;
        m_noted[nKey] = m_nEpoch;
        const CValueList* pSlot = memory.FindList(strKey, nHash);
        if (!Holds(m_slots[nKey].start, pSlot))
            changed.push_back({nKey, pSlot});
    });
}

// Whether the slot (null: absent) holds exactly this content.
bool CIncrementalRuns::CRecord::Holds(const CContent& content, const CValueList* pSlot) {
    if (pSlot == nullptr || !content.bPresent)
        return pSlot == nullptr && !content.bPresent;
    if (pSlot->GetSize() != content.values.size())
        return false;
    for (std::size_t n = 0; n < content.values.size(); ++n) {
        const CValue* pValue = pSlot->GetValue(n);
        if (!runrecord::SameText(pValue ? std::string_view(pValue->GetText()) : std::string_view(),
                                 content.values[n]))
            return false;
    }
    return true;
}

// The same from every slot working memory holds now or held at the
// start. Working memory is walked, each entry known by its place from the
// last walk and only its key compared, and the slots present at the start
// are visited only when some of them were not met.
void CIncrementalRuns::CRecord::WalkAll(
    CWorkingMemory& memory, std::vector<std::pair<std::uint32_t, const CValueList*>>& changed) {
    if (&memory != m_pWalked) {
        m_entries.clear();
        m_pWalked = &memory;
    }
    m_seen.resize(m_slots.size());
    const auto nSlots = static_cast<std::uint32_t>(m_slots.size());
    std::size_t nMet = 0;  // slots met that were present at the start
    memory.ForEachEntry([&](std::size_t nEntry, const CNameMap<CObject*>::CAssoc& assoc) {
        if (nEntry >= m_entries.size())
            m_entries.resize(nEntry + 1);
        CEntry& entry = m_entries[nEntry];
        if (!runrecord::SameText(entry.strKey, assoc.key) ||
            (entry.nKey == kNone && entry.nSlots != nSlots))
            Describe(entry, static_cast<std::uint32_t>(nEntry), assoc.key);
        const std::uint32_t nKey = entry.nKey;
        if (nKey == kNone)
            return;
        m_seen[nKey] = m_nEpoch;
        if (entry.bStart)
            ++nMet;
        const CValueList* pSlot = runrecord::ListOf(assoc.value);
        if (!EntryHolds(entry, pSlot))
            changed.push_back({nKey, pSlot});
    });
    if (nMet != m_nStartPresent)
        for (std::uint32_t nKey = 0; nKey < nSlots; ++nKey)
            if (m_seen[nKey] != m_nEpoch && m_startPresent[nKey])
                changed.push_back({nKey, nullptr});
}

// Makes the entry at this place describe the key: its slot (one entry
// describes a slot, the last one found for it) or none.
void CIncrementalRuns::CRecord::Describe(CEntry& entry, std::uint32_t nEntry,
                                         std::string_view strKey) {
    entry.strKey.assign(strKey);
    entry.nKey = Find(strKey, HashOf(strKey));
    entry.nSlots = static_cast<std::uint32_t>(m_slots.size());
    if (entry.nKey == kNone)
        return;
    CSlot& slot = m_slots[entry.nKey];
    if (slot.nEntry != nEntry && slot.nEntry < m_entries.size() &&
        m_entries[slot.nEntry].nKey == entry.nKey)
        m_entries[slot.nEntry] = CEntry{};
    slot.nEntry = nEntry;
    KeepStart(entry, slot.start);
}

void CIncrementalRuns::CRecord::KeepStart(CEntry& entry, const CContent& start) {
    entry.bStart = start.bPresent;
    entry.strStart.clear();
    for (const std::string& strValue : start.values) {
        auto nLength = static_cast<std::uint32_t>(strValue.size());
        entry.strStart.append(reinterpret_cast<const char*>(&nLength), sizeof nLength);
        entry.strStart.append(strValue);
    }
}

// Whether the slot (null: absent) holds exactly the start the entry keeps.
bool CIncrementalRuns::CRecord::EntryHolds(const CEntry& entry, const CValueList* pSlot) {
    if (pSlot == nullptr || !entry.bStart)
        return pSlot == nullptr && !entry.bStart;
    const char* p = entry.strStart.data();
    const char* pEnd = p + entry.strStart.size();
    for (std::size_t n = 0, nSize = pSlot->GetSize(); n < nSize; ++n) {
        const CValue* pValue = pSlot->GetValue(n);
        std::string_view strValue =
            pValue ? std::string_view(pValue->GetText()) : std::string_view();
        std::uint32_t nLength;
        if (pEnd - p < static_cast<std::ptrdiff_t>(sizeof nLength))
            return false;
        std::memcpy(&nLength, p, sizeof nLength);
        p += sizeof nLength;
        if (nLength != strValue.size() || static_cast<std::size_t>(pEnd - p) < nLength ||
            !runrecord::SameText(std::string_view(p, nLength), strValue))
            return false;
        p += nLength;
    }
    return p == pEnd;
}

// The slot's start is what it holds now (null: absent).
void CIncrementalRuns::CRecord::SetStart(std::uint32_t nKey, const CValueList* pSlot) {
    CSlot& slot = m_slots[nKey];
    const bool bPresent = pSlot != nullptr;
    m_nStartPresent += std::size_t{bPresent} - std::size_t{slot.start.bPresent};
    m_startPresent[nKey] = bPresent;
    runrecord::TakeContent(slot.start, pSlot);
    MarkInStart(slot);
    if (slot.nEntry < m_entries.size() && m_entries[slot.nEntry].nKey == nKey)
        KeepStart(m_entries[slot.nEntry], slot.start);
}
