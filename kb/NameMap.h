#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
            h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
        return h;
    }
    static std::uint32_t BucketOf(std::string_view key) { return HashKey(key) % kBuckets; }

    CNameMap() { ClearHeads(); }

    std::size_t GetCount() const { return m_nCount; }
    std::size_t GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Yields the value and returns true when the key is present; otherwise returns false
    // and leaves `rValue` unchanged.
    bool Lookup(std::string_view key, V& rValue) const {
        std::int32_t n = Locate(key, BucketOf(key));
        if (n < 0)
            return false;
        rValue = m_assocs[n].value;
        return true;
    }
    // The value stored under the key, or null when it is absent.
    const V* Find(std::string_view key) const {
        std::int32_t n = Locate(key, BucketOf(key));
        return n < 0 ? nullptr : &m_assocs[n].value;
    }
    V* Find(std::string_view key) {
        std::int32_t n = Locate(key, BucketOf(key));
        return n < 0 ? nullptr : &m_assocs[n].value;
    }
    bool Contains(std::string_view key) const { return Locate(key, BucketOf(key)) >= 0; }

    void SetAt(std::string key, V value) {
        std::uint32_t nBucket = BucketOf(key);
        std::int32_t n = Locate(key, nBucket);
        if (n >= 0) {
            m_assocs[n].value = std::move(value);
            return;
        }
        if (m_nFree >= 0) {
            n = m_nFree;
            m_nFree = m_links[n].nNext;
            m_assocs[n] = CAssoc{std::move(key), std::move(value)};
        } else {
            n = static_cast<std::int32_t>(m_assocs.size());
            m_assocs.push_back(CAssoc{std::move(key), std::move(value)});
            m_links.push_back(CLink{});
        }
        m_links[n] = CLink{m_heads[nBucket], static_cast<std::uint8_t>(nBucket), true};
        m_heads[nBucket] = n;
        ++m_nCount;
    }

    // The value under the key; a key not present is set first with a default value.
    V& operator[](const std::string& key) {
        std::int32_t n = Locate(key, BucketOf(key));
        if (n < 0) {
            SetAt(key, V{});
            n = m_heads[BucketOf(key)];
        }
        return m_assocs[n].value;
    }

    bool RemoveKey(std::string_view key) {
        std::uint32_t nBucket = BucketOf(key);
        std::int32_t* pLink = &m_heads[nBucket];
        while (*pLink >= 0) {
            std::int32_t n = *pLink;
            if (m_assocs[n].key == key) {
                *pLink = m_links[n].nNext;
                m_links[n] = CLink{m_nFree, 0, false};
                m_assocs[n] = CAssoc{};
                m_nFree = n;
                --m_nCount;
                return true;
            }
            pLink = &m_links[n].nNext;
        }
        return false;
    }

    void RemoveAll() {
        m_assocs.clear();
        m_links.clear();
        m_nFree = -1;
        m_nCount = 0;
        ClearHeads();
    }

    // Room for n more entries without reallocation (the loader calls it with a count it
    // has already checked against the bytes that remain).
    void Reserve(std::size_t n) {
        m_assocs.reserve(m_assocs.size() + n);
        m_links.reserve(m_links.size() + n);
    }

    // Position-based iteration:
    //   for (CMapPosition pos = map.GetStartPosition(); pos;) map.GetNextAssoc(pos, key, value);
    CMapPosition GetStartPosition() const { return CMapPosition{FirstFrom(0)}; }
    void GetNextAssoc(CMapPosition& pos, std::string& rKey, V& rValue) const {
        const CAssoc& assoc = m_assocs[pos.nEntry];
        rKey = assoc.key;
        rValue = assoc.value;
        pos.nEntry = Next(pos.nEntry);
    }

    // Range-based iteration in the same order: for (const auto& [key, value] : map).
    class const_iterator {
    public:
        const_iterator(const CNameMap* pMap, std::int32_t n) : m_pMap(pMap), m_n(n) {}
        const CAssoc& operator*() const { return m_pMap->m_assocs[m_n]; }
        const CAssoc* operator->() const { return &m_pMap->m_assocs[m_n]; }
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

private:
    struct CLink {
        std::int32_t nNext = -1;
        std::uint8_t nBucket = 0;
        bool bUsed = false;
    };

    void ClearHeads() {
        for (auto& head : m_heads)
            head = -1;
    }
    std::int32_t Locate(std::string_view key, std::uint32_t nBucket) const {
        for (std::int32_t n = m_heads[nBucket]; n >= 0; n = m_links[n].nNext)
            if (m_assocs[n].key == key)
                return n;
        return -1;
    }
    std::int32_t FirstFrom(std::uint32_t nBucket) const {
        for (; nBucket < kBuckets; ++nBucket)
            if (m_heads[nBucket] >= 0)
                return m_heads[nBucket];
        return -1;
    }
    std::int32_t Next(std::int32_t n) const {
        if (m_links[n].nNext >= 0)
            return m_links[n].nNext;
        return FirstFrom(m_links[n].nBucket + 1u);
    }

    std::vector<CAssoc> m_assocs;
    std::vector<CLink> m_links;
    std::int32_t m_heads[kBuckets];
    std::int32_t m_nFree = -1;
    std::size_t m_nCount = 0;
};
