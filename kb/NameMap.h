#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The string-keyed hash table behind CMapStringToOb and CMapStringToString. Its order is
// part of the knowledge base's meaning (rules fire in it, lists are filled in it), so it
// is fixed exactly:
//  - 17 buckets; hash h = h * 33 + c over the key's stored bytes taken as SIGNED chars,
//    in wrapping 32-bit arithmetic; bucket = h % 17;
//  - a new key goes to the front of its bucket's chain; setting a present key replaces
//    the value and keeps the entry's place;
//  - iteration visits buckets 0..16, each chain front to back.
// Entries live in one vector (no allocation per entry); chains link them by index.
// Large maps also keep an open-addressing index over the full hashes for lookups.
struct CMapPosition {
    std::int32_t nEntry = -1;
    explicit operator bool() const { return nEntry >= 0; }
    bool operator==(const CMapPosition&) const = default;
};

template <class V>
class CNameMap {
  public:
    static constexpr std::uint32_t kBuckets = 17;

    struct CAssoc {
        std::string key;
        V value;
    };

    static std::uint32_t HashKey(std::string_view key) {
        std::uint32_t h = 0;
        for (char c : key)
            h = h * 33u +
                static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
        return h;
    }
    static std::uint32_t BucketOf(std::string_view key) { return HashKey(key) % kBuckets; }

    CNameMap() { ClearHeads(); }

    std::size_t GetCount() const { return m_nCount; }
    // Changes whenever a key is added or removed or a key's value is set (through
    // operator[] too, not through Find's pointer), so that a caller may keep what it
    // looked up while it stays the same. No two states of any maps share a version
    // (a copy shares its original's), so a map at the same address with the same
    // version holds the same entries.
    std::uint64_t GetVersion() const { return m_nVersion; }
    std::size_t GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Yields the value and returns true when the key is present; otherwise returns false
    // and leaves `rValue` unchanged.
    bool Lookup(std::string_view key, V& rValue) const {
        std::int32_t n = Locate(key, HashKey(key));
        if (n < 0)
            return false;
        rValue = m_nodes[n].assoc.value;
        return true;
    }
    // The value stored under the key, or null when it is absent.
    const V* Find(std::string_view key) const {
        std::int32_t n = Locate(key, HashKey(key));
        return n < 0 ? nullptr : &m_nodes[n].assoc.value;
    }
    V* Find(std::string_view key) {
        std::int32_t n = Locate(key, HashKey(key));
        return n < 0 ? nullptr : &m_nodes[n].assoc.value;
    }
    bool Contains(std::string_view key) const { return Locate(key, HashKey(key)) >= 0; }
    // Find with the key's HashKey computed beforehand (by a caller that looks
    // the same key up many times).
    const V* FindHashed(std::string_view key, std::uint32_t nHash) const {
        std::int32_t n = Locate(key, nHash);
        return n < 0 ? nullptr : &m_nodes[n].assoc.value;
    }

    void SetAt(std::string&& key, V value) { Place(std::move(key), std::move(value)); }
    void SetAt(std::string_view key, V value) { Place(key, std::move(value)); }
    void SetAt(const std::string& key, V value) { Place(std::string_view(key), std::move(value)); }
    void SetAt(const char* pszKey, V value) { Place(std::string_view(pszKey), std::move(value)); }

    // SetAt with the key's HashKey computed beforehand, returning the value the key
    // held (V{} when it was not present): one lookup where Find and SetAt make two.
    V Exchange(std::string_view key, std::uint32_t nHash, V value) {
        std::int32_t n = Locate(key, nHash);
        V held{};
        if (n < 0) {
            NewNode(nHash, std::string(key), std::move(value));
        } else {
            held = std::exchange(m_nodes[n].assoc.value, std::move(value));
        }
        m_nVersion = NextVersion();
        return held;
    }

    // The value under the key; a key not present is set first with a default value (and
    // takes its place as a new key).
    V& operator[](std::string_view key) {
        std::uint32_t nHash = HashKey(key);
        std::int32_t n = Locate(key, nHash);
        if (n < 0)
            n = NewNode(nHash, std::string(key), V{});
        m_nVersion = NextVersion();  // the caller may set the value through the reference
        return m_nodes[n].assoc.value;
    }

    bool RemoveKey(std::string_view key) {
        std::uint32_t nHash = HashKey(key);
        std::int32_t* pLink = &m_heads[nHash % kBuckets];
        while (*pLink >= 0) {
            std::int32_t n = *pLink;
            CNode& node = m_nodes[n];
            if (node.nHash == nHash && node.assoc.key == key) {
                if (m_nCount - 1 <= kIndexFrom)
                    m_index.clear();
                else if (!m_index.empty())
                    UnindexNode(n);
                *pLink = node.nNext;
                node.assoc = CAssoc{};
                node.nNext = m_nFree;
                m_nFree = n;
                --m_nCount;
                m_nVersion = NextVersion();
                return true;
            }
            pLink = &node.nNext;
        }
        return false;
    }

    void RemoveAll() {
        m_nodes.clear();
        m_index.clear();
        m_nFree = -1;
        m_nCount = 0;
        m_nVersion = NextVersion();
        ClearHeads();
    }

    // Room for n more entries without reallocation (the loader calls it with a count it
    // has already checked against the bytes that remain).
    void Reserve(std::size_t n) { m_nodes.reserve(m_nodes.size() + n); }

    // Position-based iteration:
    //   for (CMapPosition pos = map.GetStartPosition(); pos;) map.GetNextAssoc(pos, key, value);
    CMapPosition GetStartPosition() const { return CMapPosition{FirstFrom(0)}; }
    void GetNextAssoc(CMapPosition& pos, std::string& rKey, V& rValue) const {
        const CAssoc& assoc = m_nodes[pos.nEntry].assoc;
        rKey = assoc.key;
        rValue = assoc.value;
        pos.nEntry = Next(pos.nEntry);
    }

    // Range-based iteration in the same order: for (const auto& [key, value] : map).
    class const_iterator {
      public:
        const_iterator(const CNameMap* pMap, std::int32_t n) : m_pMap(pMap), m_n(n) {}
        const CAssoc& operator*() const { return m_pMap->m_nodes[m_n].assoc; }
        const CAssoc* operator->() const { return &m_pMap->m_nodes[m_n].assoc; }
        const_iterator& operator++() {
            m_n = m_pMap->Next(m_n);
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_n == other.m_n; }

      private:
        const CNameMap* m_pMap;
        std::int32_t m_n;
    };
    const_iterator begin() const { return const_iterator(this, FirstFrom(0)); }
    const_iterator end() const { return const_iterator(this, -1); }

    // Visits the entries in iteration order, each with its place in the entry store (a
    // place stays the entry's until its key is removed), so that a caller can keep
    // what it knows of an entry by place instead of looking its key up again.
    template <class F>
    void ForEachEntry(F&& f) const {
        for (std::int32_t n = FirstFrom(0); n >= 0; n = Next(n))
            f(static_cast<std::size_t>(n), m_nodes[n].assoc);
    }

  private:
    struct CNode {
        CAssoc assoc;
        std::uint32_t nHash = 0;  // the full hash; the bucket is nHash % 17
        std::int32_t nNext = -1;  // next in the bucket's chain, or in the free list
    };

    // Chains of a large map grow long (17 buckets for thousands of concepts), so past this
    // size an extra open-addressing index over the same hashes finds keys; it changes no
    // order.
    static constexpr std::size_t kIndexFrom = 24;

    static std::uint64_t NextVersion() {
        static std::atomic<std::uint64_t> s_nVersions{0};
        return s_nVersions.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    void ClearHeads() {
        for (auto& head : m_heads) head = -1;
    }
    static std::size_t Slot(std::uint32_t nHash, std::size_t nMask) {
        return static_cast<std::size_t>((nHash * 0x9E3779B1u) >> 7) & nMask;
    }
    std::int32_t Locate(std::string_view key, std::uint32_t nHash) const {
        if (!m_index.empty()) {
            std::size_t nMask = m_index.size() - 1;
            for (std::size_t i = Slot(nHash, nMask);; i = (i + 1) & nMask) {
                std::int32_t n = m_index[i];
                if (n < 0)
                    return -1;
                if (m_nodes[n].nHash == nHash && m_nodes[n].assoc.key == key)
                    return n;
            }
        }
        for (std::int32_t n = m_heads[nHash % kBuckets]; n >= 0; n = m_nodes[n].nNext)
            if (m_nodes[n].nHash == nHash && m_nodes[n].assoc.key == key)
                return n;
        return -1;
    }
    // Sets the key (front of its chain when new, in place when present).
    template <class K>
    void Place(K&& key, V&& value) {
        std::uint32_t nHash = HashKey(key);
        std::int32_t n = Locate(key, nHash);
        if (n < 0)
            NewNode(nHash, std::string(std::forward<K>(key)), std::move(value));
        else
            m_nodes[n].assoc.value = std::move(value);
        m_nVersion = NextVersion();
    }
    // A new entry at the front of the hash's bucket. What can fail (the key's copy, room
    // for the node) comes before the entry is linked, so a failure leaves the map as it
    // was; never an entry without its key or value.
    std::int32_t NewNode(std::uint32_t nHash, std::string&& key, V&& value) {
        std::int32_t n;
        if (m_nFree >= 0) {
            n = m_nFree;
            m_nFree = m_nodes[n].nNext;
        } else {
            n = static_cast<std::int32_t>(m_nodes.size());
            m_nodes.emplace_back();
        }
        std::uint32_t nBucket = nHash % kBuckets;
        CNode& node = m_nodes[n];
        node.assoc.key = std::move(key);
        node.assoc.value = std::move(value);
        node.nHash = nHash;
        node.nNext = m_heads[nBucket];
        m_heads[nBucket] = n;
        ++m_nCount;
        if (!m_index.empty() && 2 * m_nCount <= m_index.size()) {
            IndexNode(n);
        } else if (m_nCount > kIndexFrom) {
            RebuildIndex();
        }
        return n;
    }
    void IndexNode(std::int32_t n) {
        std::size_t nMask = m_index.size() - 1;
        std::size_t i = Slot(m_nodes[n].nHash, nMask);
        while (m_index[i] >= 0) i = (i + 1) & nMask;
        m_index[i] = n;
    }
    // Takes an indexed node out of the index. Backward-shift deletion: the entries after
    // it in its probe run move back where their home allows, so each stays findable
    // with no mark left behind (a removal costs a probe run, not a rebuild).
    void UnindexNode(std::int32_t n) {
        std::size_t nMask = m_index.size() - 1;
        std::size_t i = Slot(m_nodes[n].nHash, nMask);
        while (m_index[i] != n) i = (i + 1) & nMask;
        for (std::size_t j = (i + 1) & nMask; m_index[j] >= 0; j = (j + 1) & nMask) {
            std::size_t nHome = Slot(m_nodes[m_index[j]].nHash, nMask);
            bool bHomeBetween = i <= j ? (i < nHome && nHome <= j) : (i < nHome || nHome <= j);
            if (!bHomeBetween) {
                m_index[i] = m_index[j];
                i = j;
            }
        }
        m_index[i] = -1;
    }
    // The index only speeds lookups up: without room for it they walk the chains, so this
    // never fails.
    void RebuildIndex() noexcept {
        m_index.clear();
        if (m_nCount <= kIndexFrom)
            return;
        std::size_t nSize = 64;
        while (nSize < 4 * m_nCount) nSize *= 2;
        try {
            m_index.assign(nSize, -1);
        } catch (const std::bad_alloc&) {
            m_index.clear();
            return;
        }
        for (std::uint32_t nBucket = 0; nBucket < kBuckets; ++nBucket)
            for (std::int32_t n = m_heads[nBucket]; n >= 0; n = m_nodes[n].nNext) IndexNode(n);
    }
    std::int32_t FirstFrom(std::uint32_t nBucket) const {
        for (; nBucket < kBuckets; ++nBucket)
            if (m_heads[nBucket] >= 0)
                return m_heads[nBucket];
        return -1;
    }
    std::int32_t Next(std::int32_t n) const {
        if (m_nodes[n].nNext >= 0)
            return m_nodes[n].nNext;
        return FirstFrom(m_nodes[n].nHash % kBuckets + 1u);
    }

    std::vector<CNode> m_nodes;
    std::vector<std::int32_t> m_index;  // empty while the map is small
    std::int32_t m_heads[kBuckets];
    std::int32_t m_nFree = -1;
    std::size_t m_nCount = 0;
    std::uint64_t m_nVersion = NextVersion();
};
