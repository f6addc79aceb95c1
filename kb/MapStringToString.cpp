/*
 * Keeps text pairs in one block per map: an array of entries, then the bytes of their keys and
 * values, which entries name by offset. Bucket chains link entries by slot number and fix the
 * iteration order; past 24 keys an index finds them without changing that order. Setting a key
 * makes room through Grow, then links a new entry or rewrites the value. Replaced and removed
 * texts stay behind as counted unused bytes until Compact packs them. Growing and packing replace
 * the block, so views and entry pointers taken earlier do not survive them.
 */
#include "kb/MapStringToString.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "kb/Archive.h"

namespace {

// First index slot to probe for a hash. nMask must be a power of two less one, so that the AND
// stays inside the index.
std::size_t Slot(std::uint32_t nHash, std::size_t nMask) {
    return static_cast<std::size_t>((nHash * 0x9E3779B1u) >> 7) & nMask;
}

}  // namespace

bool CMapStringToString::Lookup(std::string_view key, std::string& rValue) const {
    std::int32_t n = Locate(key, HashKey(key));
    if (n < 0)
        return false;
    rValue.assign(ValueOf(Entries()[n]));
    return true;
}

std::optional<CMapText> CMapStringToString::Find(std::string_view key) const {
    std::int32_t n = Locate(key, HashKey(key));
    if (n < 0)
        return std::nullopt;
    return CMapText(ValueOf(Entries()[n]));
}

void CMapStringToString::SetAt(std::string_view key, std::string_view value) {
    std::uint32_t nHash = HashKey(key);
    std::int32_t n = Locate(key, nHash);
    // A slot freed by RemoveKey is reused first, so only a new key with no free slot needs another
    // entry.
    std::size_t nMoreEntries = n < 0 && m_nFree < 0 ? 1 : 0;
    std::size_t nMoreText = 0;  // a shorter value takes the old one's place
    if (n < 0)
        nMoreText = key.size() + value.size();
    else if (value.size() > Entries()[n].nValueLength)
        nMoreText = value.size();
    if (m_nEntrySlots + nMoreEntries > m_nEntryCapacity ||
        m_nTextSize + nMoreText > m_nTextCapacity) {
        // A key or value that is a view of this map's own bytes (taken from it by the
        // caller) would move with them: such texts are copied first.
        auto inside = [this](std::string_view text) {
            return !text.empty() && text.data() >= Texts() && text.data() < Texts() + m_nTextSize;
        };
        if (inside(key) || inside(value)) {
            std::string strKey(key), strValue(value);
            SetAt(strKey, strValue);
            return;
        }
        Grow(nMoreEntries, nMoreText, false);
    }
    if (n < 0) {
        AddNew(key, value, nHash);
        return;
    }
    CEntry& entry = Entries()[n];
    // A value that fits overwrites the old one, by memmove as it may be a view overlapping those
    // bytes. Going from 6 bytes to 2 counts 4 as unused; a later 4-byte value is then appended,
    // since only the current length is kept.
    if (value.size() <= entry.nValueLength) {
        if (!value.empty())
            std::memmove(Texts() + entry.nValue, value.data(), value.size());
        m_nUnused += entry.nValueLength - static_cast<std::uint32_t>(value.size());
    } else {
        m_nUnused += entry.nValueLength;
        entry.nValue = AppendText(value);
    }
    entry.nValueLength = static_cast<std::uint32_t>(value.size());
    Compact();
}

void CMapStringToString::LoadPairs(CArchive& ar, std::uint32_t n) {
    // Separate scratch strings, so that reading the value cannot overwrite a key held in the
    // first.
    std::string strKeyScratch, strValueScratch;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Both texts straight from the loaded bytes into the map's block; a repeated key
        // gets the later value (SetAt).
        std::string_view key = ar.ReadTextView(strKeyScratch);
        std::string_view value = ar.ReadTextView(strValueScratch);
        std::uint32_t nHash = HashKey(key);
        // The direct way needs an empty free list, a spare slot, room for both texts and an absent
        // key; other pairs go through SetAt, which can grow the block or replace a value.
        if (m_nFree >= 0 || m_nEntrySlots == m_nEntryCapacity ||
            key.size() + value.size() > m_nTextCapacity - m_nTextSize || Locate(key, nHash) >= 0) {
            SetAt(key, value);
            continue;
        }
        AddNew(key, value, nHash);
    }
}

void CMapStringToString::AddNew(std::string_view key, std::string_view value, std::uint32_t nHash) {
    std::int32_t n;
    if (m_nFree >= 0) {
        n = m_nFree;
        m_nFree = Entries()[n].nNext;
    } else {
        n = static_cast<std::int32_t>(m_nEntrySlots++);
    }
    std::uint32_t nBucket = nHash % kBuckets;
    CEntry& entry = Entries()[n];
    entry.nHash = nHash;
    entry.nNext = m_heads[nBucket];
    entry.nKeyLength = static_cast<std::uint32_t>(key.size());
    entry.nKey = AppendText(key);
    entry.nValueLength = static_cast<std::uint32_t>(value.size());
    entry.nValue = AppendText(value);
    m_heads[nBucket] = n;
    ++m_nCount;
    // The count already includes this entry. The index stays at most half full: the 25th key
    // builds one of 128 slots, which serves up to the 64th key, and the 65th rebuilds it with 512.
    if (!m_index.empty() && 2 * m_nCount <= m_index.size())
        IndexEntry(n);
    else if (m_nCount > kIndexFrom)
        RebuildIndex();
}

bool CMapStringToString::RemoveKey(std::string_view key) {
    std::uint32_t nHash = HashKey(key);
    // pLink points at the link leading to the current entry, in the head array or in the entry
    // before, so the first and later entries are unlinked alike.
    std::int32_t* pLink = &m_heads[nHash % kBuckets];
    while (*pLink >= 0) {
        std::int32_t n = *pLink;
        CEntry& entry = Entries()[n];
        if (entry.nHash == nHash && KeyOf(entry) == key) {
            *pLink = entry.nNext;
            m_nUnused += entry.nKeyLength + entry.nValueLength;
            entry = CEntry{0, m_nFree, 0, 0, 0, 0};
            m_nFree = n;
            --m_nCount;
            // Blanking one index slot would cut the probe runs that pass over it, so the index is
            // built anew, or dropped at 24 keys or fewer.
            RebuildIndex();
            Compact();
            return true;
        }
        pLink = &entry.nNext;
    }
    return false;
}

void CMapStringToString::RemoveAll() {
    m_pBlock.reset();
    m_nEntryCapacity = m_nEntrySlots = m_nTextCapacity = m_nTextSize = 0;
    m_index.clear();
    m_nFree = -1;
    m_nCount = 0;
    m_nUnused = 0;
    ClearHeads();
}

void CMapStringToString::Reserve(std::size_t n, std::size_t nTextBytes) {
    Grow(n, nTextBytes, true);
}

// Moves the map to a larger block when entry slots or text bytes fall short. Slot numbers and text
// offsets stay the same, so chains and index need no update. Exact growth takes just what is
// asked; otherwise the short part doubles if that is more: with 10 slots full, one more entry
// makes 20.
void CMapStringToString::Grow(std::size_t nEntries, std::size_t nTextBytes, bool bExact) {
    std::size_t nNeedEntries = std::size_t(m_nEntrySlots) + nEntries;
    std::size_t nNeedText = std::size_t(m_nTextSize) + nTextBytes;
    if (nNeedEntries <= m_nEntryCapacity && nNeedText <= m_nTextCapacity)
        return;
    // Entries and offsets are 32-bit.
    if (nNeedEntries > std::size_t(std::numeric_limits<std::int32_t>::max()) ||
        nNeedText > std::size_t(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("CMapStringToString: too large");
    std::size_t nEntryCapacity = std::max<std::size_t>(nNeedEntries, m_nEntryCapacity);
    std::size_t nTextCapacity = std::max<std::size_t>(nNeedText, m_nTextCapacity);
    if (!bExact) {
        if (nNeedEntries > m_nEntryCapacity)
            nEntryCapacity = std::max<std::size_t>(nNeedEntries, 2 * std::size_t(m_nEntryCapacity));
        if (nNeedText > m_nTextCapacity)
            nTextCapacity =
                std::max<std::size_t>({nNeedText, 2 * std::size_t(m_nTextCapacity), 16});
        nEntryCapacity =
            std::min<std::size_t>(nEntryCapacity, std::numeric_limits<std::int32_t>::max());
        nTextCapacity =
            std::min<std::size_t>(nTextCapacity, std::numeric_limits<std::uint32_t>::max());
    }
    auto pBlock = std::make_unique_for_overwrite<std::byte[]>(nEntryCapacity * sizeof(CEntry) +
                                                              nTextCapacity);
    if (m_pBlock) {
        std::memcpy(pBlock.get(), m_pBlock.get(), m_nEntrySlots * sizeof(CEntry));
        // Texts() still works from the old block and old entry capacity here, so this copy must
        // come before those members change.
        std::memcpy(pBlock.get() + nEntryCapacity * sizeof(CEntry), Texts(), m_nTextSize);
    }
    m_pBlock = std::move(pBlock);
    m_nEntryCapacity = static_cast<std::uint32_t>(nEntryCapacity);
    m_nTextCapacity = static_cast<std::uint32_t>(nTextCapacity);
}

// RemoveAll comes first so that Grow sizes from zero. Slots and unused bytes are copied as they
// stand, which lets heads, free list and index be taken over unchanged.
void CMapStringToString::CopyFrom(const CMapStringToString& other) {
    RemoveAll();
    Grow(other.m_nEntrySlots, other.m_nTextSize, true);
    if (other.m_pBlock) {
        std::memcpy(Entries(), other.Entries(), other.m_nEntrySlots * sizeof(CEntry));
        std::memcpy(Texts(), other.Texts(), other.m_nTextSize);
    }
    m_nEntrySlots = other.m_nEntrySlots;
    m_nTextSize = other.m_nTextSize;
    m_index = other.m_index;
    std::copy(std::begin(other.m_heads), std::end(other.m_heads), std::begin(m_heads));
    m_nFree = other.m_nFree;
    m_nCount = other.m_nCount;
    m_nUnused = other.m_nUnused;
}

// pos must name an entry; after the last one it becomes -1, which tests false and ends the loop.
void CMapStringToString::GetNextAssoc(CMapPosition& pos, std::string& rKey,
                                      std::string& rValue) const {
    const CEntry& entry = Entries()[pos.nEntry];
    rKey.assign(KeyOf(entry));
    rValue.assign(ValueOf(entry));
    pos.nEntry = Next(pos.nEntry);
}

std::int32_t CMapStringToString::LocateIndexed(std::string_view key, std::uint32_t nHash) const {
    const CEntry* pEntries = Entries();
    std::size_t nMask = m_index.size() - 1;
    // The probe ends at an empty slot, which exists because the index is at most half full.
    for (std::size_t i = Slot(nHash, nMask);; i = (i + 1) & nMask) {
        std::int32_t n = m_index[i];
        if (n < 0)
            return -1;
        if (pEntries[n].nHash == nHash && KeyOf(pEntries[n]) == key)
            return n;
    }
}

void CMapStringToString::IndexEntry(std::int32_t n) {
    std::size_t nMask = m_index.size() - 1;
    std::size_t i = Slot(Entries()[n].nHash, nMask);
    while (m_index[i] >= 0) i = (i + 1) & nMask;
    m_index[i] = n;
}

void CMapStringToString::RebuildIndex() {
    m_index.clear();
    if (m_nCount <= kIndexFrom)
        return;
    // At least four times the count, as a power of two for Slot's mask: 100 keys give 512 slots.
    std::size_t nSize = 64;
    while (nSize < 4 * m_nCount) nSize *= 2;
    m_index.assign(nSize, -1);
    for (std::uint32_t nBucket = 0; nBucket < kBuckets; ++nBucket)
        for (std::int32_t n = m_heads[nBucket]; n >= 0; n = Entries()[n].nNext) IndexEntry(n);
}

// Replacing and removing leave bytes behind; once they are most of the texts, the live
// texts are packed together again.
void CMapStringToString::Compact() {
    // With 300 unused bytes, a text size of 1000 is left alone, as 300 is below 500, but a size of
    // 500 is packed.
    if (m_nUnused < 256 || m_nUnused < m_nTextSize / 2)
        return;
    auto pBlock = std::make_unique_for_overwrite<std::byte[]>(
        std::size_t(m_nEntryCapacity) * sizeof(CEntry) + m_nTextCapacity);
    std::memcpy(pBlock.get(), m_pBlock.get(), m_nEntrySlots * sizeof(CEntry));
    auto* pEntries = reinterpret_cast<CEntry*>(pBlock.get());
    char* pTexts = reinterpret_cast<char*>(pBlock.get() + m_nEntryCapacity * sizeof(CEntry));
    std::uint32_t nSize = 0;
    // Only chained entries are visited, so free slots are passed over. Entries keep their slot
    // numbers, so heads, links and index stay valid.
    for (std::uint32_t nBucket = 0; nBucket < kBuckets; ++nBucket)
        for (std::int32_t n = m_heads[nBucket]; n >= 0; n = pEntries[n].nNext) {
            CEntry& entry = pEntries[n];
            if (entry.nKeyLength != 0)
                std::memcpy(pTexts + nSize, Texts() + entry.nKey, entry.nKeyLength);
            entry.nKey = nSize;
            nSize += entry.nKeyLength;
            if (entry.nValueLength != 0)
                std::memcpy(pTexts + nSize, Texts() + entry.nValue, entry.nValueLength);
            entry.nValue = nSize;
            nSize += entry.nValueLength;
        }
    m_pBlock = std::move(pBlock);
    m_nTextSize = nSize;
    m_nUnused = 0;
}
