#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/NameMap.h"
#include "kb/Object.h"

// A text held by a text map, as a view of the map's own bytes (valid until the map next
// changes). It converts to std::string wherever one is expected.
class CMapText : public std::string_view {
  public:
    using std::string_view::string_view;
    CMapText(std::string_view view) : std::string_view(view) {}
    operator std::string() const { return std::string(data(), size()); }
};
inline std::string operator+(std::string lhs, const CMapText& rhs) {
    return lhs.append(rhs);
}
inline std::string operator+(const CMapText& lhs, std::string_view rhs) {
    return std::string(lhs).append(rhs);
}

// Text map: text key -> text. Stored form: count, then pairs of text key and text value.
//
// Same order as every name map (see CNameMap: 17 buckets, the signed-byte hash, new keys
// at the front of their bucket, replacing keeps the place). A property holds one for its
// allowed values, so a large knowledge base has a million of these pairs: the texts of a
// map live in one byte buffer of its own and an entry is only their places, instead of
// two strings each.
class CMapStringToString : public CObject {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    static constexpr std::uint32_t kBuckets = CNameMap<int>::kBuckets;
    static std::uint32_t HashKey(std::string_view key) { return CNameMap<int>::HashKey(key); }
    static std::uint32_t BucketOf(std::string_view key) { return HashKey(key) % kBuckets; }

    CMapStringToString() { ClearHeads(); }
    CMapStringToString(const CMapStringToString& other) : CObject(other) { CopyFrom(other); }
    CMapStringToString& operator=(const CMapStringToString& other) {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    std::size_t GetCount() const { return m_nCount; }
    std::size_t GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Yields the value and returns true when the key is present; otherwise returns false
    // and leaves `rValue` unchanged.
    bool Lookup(std::string_view key, std::string& rValue) const;
    // The value stored under the key, or nothing when it is absent.
    std::optional<CMapText> Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Locate(key, HashKey(key)) >= 0; }

    void SetAt(std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view key);
    void RemoveAll();

    // Room for n more entries of `nTextBytes` bytes of key and value texts in all.
    void Reserve(std::size_t n, std::size_t nTextBytes = 0);

    struct CAssoc {
        CMapText key;
        CMapText value;
    };

    // Position-based iteration:
    //   for (CMapPosition pos = map.GetStartPosition(); pos;) map.GetNextAssoc(pos, key, value);
    CMapPosition GetStartPosition() const { return CMapPosition{FirstFrom(0)}; }
    void GetNextAssoc(CMapPosition& pos, std::string& rKey, std::string& rValue) const;

    // Range-based iteration in the same order: for (const auto& [key, value] : map).
    class const_iterator {
      public:
        const_iterator(const CMapStringToString* pMap, std::int32_t n) : m_pMap(pMap), m_n(n) {}
        CAssoc operator*() const { return m_pMap->AssocAt(m_n); }
        const_iterator& operator++() {
            m_n = m_pMap->Next(m_n);
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_n == other.m_n; }

      private:
        const CMapStringToString* m_pMap;
        std::int32_t m_n;
    };
    const_iterator begin() const { return const_iterator(this, FirstFrom(0)); }
    const_iterator end() const { return const_iterator(this, -1); }

    void Serialize(CArchive& ar) override;

  private:
    // Reads `n` stored pairs into the map.
    void LoadPairs(CArchive& ar, std::uint32_t n);

    struct CEntry {
        std::uint32_t nHash;  // the full hash; the bucket is nHash % 17
        std::int32_t nNext;   // next in the bucket's chain, or in the free list
        std::uint32_t nKey;   // offset of the key's bytes among the texts
        std::uint32_t nKeyLength;
        std::uint32_t nValue;  // offset of the value's bytes
        std::uint32_t nValueLength;
    };
    // See CNameMap: past this size an open-addressing index finds keys.
    static constexpr std::size_t kIndexFrom = 24;

    void ClearHeads() {
        for (auto& head : m_heads) head = -1;
    }
    CEntry* Entries() const { return reinterpret_cast<CEntry*>(m_pBlock.get()); }
    char* Texts() const {
        return reinterpret_cast<char*>(m_pBlock.get() + m_nEntryCapacity * sizeof(CEntry));
    }
    std::string_view KeyOf(const CEntry& entry) const {
        return std::string_view(Texts() + entry.nKey, entry.nKeyLength);
    }
    std::string_view ValueOf(const CEntry& entry) const {
        return std::string_view(Texts() + entry.nValue, entry.nValueLength);
    }
    CAssoc AssocAt(std::int32_t n) const {
        return CAssoc{KeyOf(Entries()[n]), ValueOf(Entries()[n])};
    }
    // Room for `nEntries` more entries and `nTextBytes` more bytes of text.
    void Grow(std::size_t nEntries, std::size_t nTextBytes, bool bExact);
    void CopyFrom(const CMapStringToString& other);
    std::uint32_t AppendText(std::string_view text) {
        std::uint32_t nAt = m_nTextSize;
        if (!text.empty())
            std::memcpy(Texts() + nAt, text.data(), text.size());
        m_nTextSize += static_cast<std::uint32_t>(text.size());
        return nAt;
    }
    std::int32_t Locate(std::string_view key, std::uint32_t nHash) const {
        const CEntry* pEntries = Entries();
        if (!m_index.empty())
            return LocateIndexed(key, nHash);
        for (std::int32_t n = m_heads[nHash % kBuckets]; n >= 0; n = pEntries[n].nNext)
            if (pEntries[n].nHash == nHash && KeyOf(pEntries[n]) == key)
                return n;
        return -1;
    }
    std::int32_t LocateIndexed(std::string_view key, std::uint32_t nHash) const;
    // Sets a key that is not present, with room for it and its texts already made.
    void AddNew(std::string_view key, std::string_view value, std::uint32_t nHash);
    void IndexEntry(std::int32_t n);
    void RebuildIndex();
    void Compact();
    std::int32_t FirstFrom(std::uint32_t nBucket) const {
        for (; nBucket < kBuckets; ++nBucket)
            if (m_heads[nBucket] >= 0)
                return m_heads[nBucket];
        return -1;
    }
    std::int32_t Next(std::int32_t n) const {
        if (Entries()[n].nNext >= 0)
            return Entries()[n].nNext;
        return FirstFrom(Entries()[n].nHash % kBuckets + 1u);
    }

    // One block per map: the entries, then the key and value bytes of every entry.
    std::unique_ptr<std::byte[]> m_pBlock;
    std::uint32_t m_nEntryCapacity = 0;
    std::uint32_t m_nEntrySlots = 0;  // entries in use or free
    std::uint32_t m_nTextCapacity = 0;
    std::uint32_t m_nTextSize = 0;
    std::vector<std::int32_t> m_index;  // empty while the map is small
    std::int32_t m_heads[kBuckets];
    std::int32_t m_nFree = -1;
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nUnused = 0;  // bytes of text no entry refers to any more
};
