#include "kb/WorkingMemory.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "kb/Archive.h"
#include "kb/Value.h"
#include "kb/ValueList.h"

namespace {

constexpr std::size_t kMinRing = 256;
// No map has this version: a journal that holds it is trusted by no reader.
constexpr std::uint64_t kBroken = 0;

std::uint64_t NextJournal() {
    static std::atomic<std::uint64_t> s_nJournals{0};
    return s_nJournals.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::size_t SpreadOf(std::uint32_t nHash) {
    return static_cast<std::size_t>((nHash * 0x9E3779B97F4A7C15ull) >> 32);
}

}  // namespace

CWorkingMemory::CWorkingMemory() : m_ring(kMinRing), m_recent(2 * kMinRing, 0) {
    Restart();
}

CValueList* CWorkingMemory::MakeValueList() {
    return m_pool.Make<CValueList>();
}

CValue* CWorkingMemory::MakeValue(std::string strValue) {
    CValue* pValue = m_pool.Make<CValue>();
    pValue->m_strValue = std::move(strValue);
    return pValue;
}

CValueList* CWorkingMemory::FindList(std::string_view key, std::uint32_t nKeyHash) const {
    CObject* const* ppObject = FindHashed(key, nKeyHash);
    if (ppObject == nullptr || *ppObject == nullptr ||
        !(*ppObject)->IsKindOf(&CValueList::classInfo))
        return nullptr;
    return static_cast<CValueList*>(*ppObject);
}

void CWorkingMemory::Clear() {
    RemoveAll();
    m_pool.Clear();
}

// Each write is noted before it is made (a failed one leaves a note too many,
// never one too few). The map's version is followed only while the journal has
// seen every change, so that one made around it, or a note that could not be
// kept, stays seen.
void CWorkingMemory::SetAt(std::string&& key, CObject* pValue) {
    Note(key, HashKey(key));
    const bool bSynced = GetVersion() == m_nMapVersion;
    CMapStringToOb::SetAt(std::move(key), pValue);
    if (bSynced)
        m_nMapVersion = GetVersion();
}

void CWorkingMemory::SetAt(std::string_view key, CObject* pValue) {
    Note(key, HashKey(key));
    const bool bSynced = GetVersion() == m_nMapVersion;
    CMapStringToOb::SetAt(key, pValue);
    if (bSynced)
        m_nMapVersion = GetVersion();
}

CObject*& CWorkingMemory::operator[](std::string_view key) {
    // The caller may set the value through the reference: noted as a change.
    Note(key, HashKey(key));
    const bool bSynced = GetVersion() == m_nMapVersion;
    CObject*& rValue = CMapStringToOb::operator[](key);
    if (bSynced)
        m_nMapVersion = GetVersion();
    return rValue;
}

bool CWorkingMemory::RemoveKey(std::string_view key) {
    const bool bSynced = GetVersion() == m_nMapVersion;
    if (!CMapStringToOb::RemoveKey(key))
        return false;
    Note(key, HashKey(key));
    if (bSynced && m_nMapVersion != kBroken)
        m_nMapVersion = GetVersion();
    return true;
}

void CWorkingMemory::RemoveAll() {
    CMapStringToOb::RemoveAll();
    Restart();
}

void CWorkingMemory::Serialize(CArchive& ar) {
    Serialize(ar, nullptr);
}

void CWorkingMemory::Serialize(CArchive& ar, const CRuntimeClass* pValueClass) {
    if (ar.IsStoring()) {
        CMapStringToOb::Serialize(ar, pValueClass);
        return;
    }
    // A load cut short has changed the map as much as a whole one.
    try {
        CMapStringToOb::Serialize(ar, pValueClass);
    } catch (...) {
        Restart();
        throw;
    }
    Restart();
}

void CWorkingMemory::NoteChanged(std::string_view key, std::uint32_t nKeyHash) {
    Note(key, nKeyHash);
}

CWorkingMemory::CJournalMark CWorkingMemory::GetJournalMark() {
    // A change around the journal left it behind the map: it starts afresh, so
    // that readers look at everything once and can then trust it again.
    if (GetVersion() != m_nMapVersion)
        Restart();
    m_nFresh = m_nNextSeq;
    return {m_nJournal, m_nNextSeq};
}

void CWorkingMemory::Restart() {
    ++m_nChanges;
    m_nJournal = NextJournal();
    // Sequence numbers run on across lineages, so that no note of an old one
    // looks recent in m_recent.
    m_nFloor = m_nNextSeq;
    m_nFresh = m_nNextSeq;
    m_nMapVersion = GetVersion();
}

void CWorkingMemory::Note(std::string_view key, std::uint32_t nKeyHash) noexcept {
    ++m_nChanges;
    try {
        Append(key, nKeyHash);
    } catch (...) {
        // Room ran out: the journal no longer knows every change, and says so.
        m_nMapVersion = kBroken;
    }
}

void CWorkingMemory::Append(std::string_view key, std::uint32_t nKeyHash) {
    const std::size_t nWanted = std::max(kMinRing, 2 * GetCount());
    if (nWanted > m_ring.size())
        Grow(std::bit_ceil(nWanted));
    // The table holds the notes since m_nFresh; past half its size it would
    // fill, so those count as seen and the table starts empty again.
    if (m_nNextSeq - m_nFresh >= m_recent.size() / 2)
        m_nFresh = m_nNextSeq;

    const std::size_t nRingMask = m_ring.size() - 1;
    const std::size_t nMask = m_recent.size() - 1;
    std::size_t i = SpreadOf(nKeyHash) & nMask;
    for (;; i = (i + 1) & nMask) {
        const std::uint64_t nEntry = m_recent[i];
        if (nEntry == 0 || nEntry - 1 < m_nFresh)
            break;
        // A note the ring has since overwritten holds another seq's key: the
        // comparison settles it either way.
        const CNote& note = m_ring[static_cast<std::size_t>(nEntry - 1) & nRingMask];
        if (note.nHash == nKeyHash && note.strKey == key)
            return;  // noted since every reader's mark
    }
    const std::uint64_t nSeq = m_nNextSeq++;
    CNote& note = m_ring[static_cast<std::size_t>(nSeq) & nRingMask];
    note.nHash = nKeyHash;
    note.strKey.assign(key);
    m_recent[i] = nSeq + 1;
    if (m_nNextSeq - m_nFloor > m_ring.size())
        m_nFloor = m_nNextSeq - m_ring.size();
}

void CWorkingMemory::Grow(std::size_t nRing) {
    std::vector<CNote> ring(nRing);
    std::vector<std::uint64_t> recent(2 * nRing, 0);
    const std::size_t nOldMask = m_ring.size() - 1;
    for (std::uint64_t nSeq = m_nFloor; nSeq < m_nNextSeq; ++nSeq)
        ring[static_cast<std::size_t>(nSeq) & (nRing - 1)] =
            std::move(m_ring[static_cast<std::size_t>(nSeq) & nOldMask]);
    m_ring.swap(ring);
    m_recent.swap(recent);
    // The table is empty: the notes so far count as seen, which only means
    // a key may be noted once more.
    m_nFresh = m_nNextSeq;
}
