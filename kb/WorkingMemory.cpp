#include "kb/WorkingMemory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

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

CValue* CWorkingMemory::MakeValue(std::string strValue) {
    CValue* pValue = nullptr;
    if (m_freeValues.empty()) {
        pValue = m_pool.Make<CValue>();
    } else {
        pValue = m_freeValues.back();
        m_freeValues.pop_back();
    }
    pValue->SetText(std::move(strValue));
    return pValue;
}

CValueList* CWorkingMemory::MakeList() {
    if (m_freeLists.empty())
        return m_pool.Make<CValueList>();
    CValueList* pList = m_freeLists.back();
    m_freeLists.pop_back();
    return pList;
}

void CWorkingMemory::DropValue(const CValue* pValue) noexcept {
    if (pValue == nullptr || !m_pool.Owns(pValue))
        return;
    try {
        m_freeValues.push_back(const_cast<CValue*>(pValue));
    } catch (...) {
        // No room to keep it: it stays in the pool until Clear.
    }
}

void CWorkingMemory::Drop(CObject* pObject) noexcept {
    if (pObject == nullptr || !pObject->IsKindOf(&CValueList::classInfo) || !m_pool.Owns(pObject))
        return;
    auto* pList = static_cast<CValueList*>(pObject);
    for (std::size_t n = 0; n < pList->GetSize(); ++n) DropValue(pList->GetValue(n));
    pList->RemoveAll();
    try {
        m_freeLists.push_back(pList);
    } catch (...) {
        // No room to keep it: it stays in the pool until Clear.
    }
}

const CValueList* CWorkingMemory::FindList(std::string_view key, std::uint32_t nKeyHash) const {
    CObject* const* ppObject = FindHashed(key, nKeyHash);
    if (ppObject == nullptr || *ppObject == nullptr ||
        !(*ppObject)->IsKindOf(&CValueList::classInfo))
        return nullptr;
    return static_cast<const CValueList*>(*ppObject);
}

void CWorkingMemory::GetNextAssoc(CMapPosition& pos, std::string& rKey,
                                  const CObject*& rValue) const {
    CObject* pValue = nullptr;
    CMapStringToOb::GetNextAssoc(pos, rKey, pValue);
    rValue = pValue;
}

void CWorkingMemory::CSlotEdit::Add(std::string strValue) {
    m_pList->Add(m_pMemory->MakeValue(std::move(strValue)));
}

void CWorkingMemory::CSlotEdit::RemoveAt(std::size_t n) {
    const CValue* pValue = m_pList->GetValue(n);
    m_pList->RemoveAt(n);
    m_pMemory->DropValue(pValue);
}

void CWorkingMemory::CSlotEdit::RemoveAll() {
    for (std::size_t n = 0; n < m_pList->GetSize(); ++n) m_pMemory->DropValue(m_pList->GetValue(n));
    m_pList->RemoveAll();
}

CWorkingMemory::CSlotEdit CWorkingMemory::Edit(std::string_view key, std::uint32_t nKeyHash) {
    auto* pList = const_cast<CValueList*>(FindList(key, nKeyHash));
    if (pList != nullptr)
        Note(key, nKeyHash);
    return CSlotEdit(*this, pList);
}

CWorkingMemory::CSlotEdit CWorkingMemory::Replace(std::string_view key, std::uint32_t nKeyHash) {
    CValueList* pList = MakeList();
    Put(key, nKeyHash, pList);
    return CSlotEdit(*this, pList);
}

void CWorkingMemory::AppendValue(std::string_view key, std::uint32_t nKeyHash,
                                 std::string_view strValue, bool bUnlessHeld) {
    auto* pList = const_cast<CValueList*>(FindList(key, nKeyHash));
    if (pList == nullptr) {
        SetValue(key, nKeyHash, strValue);
        return;
    }
    if (bUnlessHeld) {
        // A conclusion slot may hold many values: the last byte turns most of
        // them away before a full comparison.
        const std::size_t nLength = strValue.size();
        for (std::size_t n = 0; n < pList->GetSize(); ++n) {
            const CValue* pValue = pList->GetValue(n);
            if (pValue == nullptr || pValue->GetText().size() != nLength)
                continue;
            const std::string& strHeld = pValue->GetText();
            if (nLength == 0 || (strHeld.back() == strValue.back() &&
                                 std::memcmp(strHeld.data(), strValue.data(), nLength) == 0))
                return;
        }
    }
    Note(key, nKeyHash);
    pList->Add(MakeValue(std::string(strValue)));
}

void CWorkingMemory::SetValue(std::string_view key, std::uint32_t nKeyHash,
                              std::string_view strValue) {
    CValueList* pList = MakeList();
    pList->Add(MakeValue(std::string(strValue)));
    Put(key, nKeyHash, pList);
}

void CWorkingMemory::SetValues(std::string_view key, std::uint32_t nKeyHash,
                               std::vector<std::string>&& values) {
    CValueList* pList = MakeList();
    for (std::string& strValue : values) pList->Add(MakeValue(std::move(strValue)));
    Put(key, nKeyHash, pList);
}

void CWorkingMemory::SetValues(std::string_view key, const std::vector<std::string>& values) {
    CValueList* pList = MakeList();
    for (const std::string& strValue : values) pList->Add(MakeValue(strValue));
    Put(key, HashKey(key), pList);
}

void CWorkingMemory::SetValues(std::string_view key, std::uint32_t nKeyHash,
                               const std::vector<std::string_view>& values) {
    CValueList* pList = MakeList();
    for (std::string_view strValue : values) pList->Add(MakeValue(std::string(strValue)));
    Put(key, nKeyHash, pList);
}

void CWorkingMemory::Clear() {
    m_freeLists.clear();
    m_freeValues.clear();
    CMapStringToOb::RemoveAll();
    Restart();
    m_pool.Clear();
}

// Each write is noted before it is made (a failed one leaves a note too many,
// never one too few). The map's version is followed only while the journal has
// seen every change, so that a note that could not be kept stays seen.
void CWorkingMemory::Put(std::string_view key, std::uint32_t nKeyHash, CObject* pObject) {
    Note(key, nKeyHash);
    const bool bSynced = GetVersion() == m_nMapVersion;
    CObject* pHeld = Exchange(key, nKeyHash, pObject);
    if (bSynced)
        m_nMapVersion = GetVersion();
    if (pHeld != pObject)
        Drop(pHeld);
}

bool CWorkingMemory::RemoveKey(std::string_view key) {
    const bool bSynced = GetVersion() == m_nMapVersion;
    CObject* const* ppHeld = FindHashed(key, HashKey(key));
    CObject* pHeld = ppHeld != nullptr ? *ppHeld : nullptr;
    if (!CMapStringToOb::RemoveKey(key))
        return false;
    Drop(pHeld);
    Note(key, HashKey(key));
    if (bSynced && m_nMapVersion != kBroken)
        m_nMapVersion = GetVersion();
    return true;
}

void CWorkingMemory::RemoveAll() {
    ForEachEntry([this](std::size_t, const auto& assoc) { Drop(assoc.value); });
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

CWorkingMemory::CJournalMark CWorkingMemory::GetJournalMark() {
    // A note that could not be kept left the journal behind the map: it starts
    // afresh, so that readers look at everything once and can then trust it again.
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
