#pragma once

// The small pieces the records of repeated runs (RunRecord.h) are made of.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FiringRecorder.h"
#include "kb/Value.h"
#include "kb/ValueList.h"

namespace runrecord {

using EStore = CFiringRecorder::EStore;

// A place in a run: the rule's index in firing order, then the store's number
// within the firing.
using Pos = std::uint64_t;
inline Pos PosOf(std::uint32_t nRule, std::uint32_t nStore = 0) {
    return (static_cast<Pos>(nRule) << 32) | nStore;
}
constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // no slot
constexpr Pos kNoPos = ~Pos{0};

struct CStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A slot's content: absent, or its values in order.
struct CContent {
    bool bPresent = false;
    std::vector<std::string> values;

    bool operator==(const CContent&) const = default;
};

// The entry as every reader takes it: a non-list entry counts as absent.
inline const CValueList* ListOf(const CObject* pObject) {
    if (pObject == nullptr || !pObject->IsKindOf(&CValueList::classInfo))
        return nullptr;
    return static_cast<const CValueList*>(pObject);
}

// Whether two texts are equal; the walk of working memory compares a key and
// a value or two per slot, mostly a few bytes long, so short texts are
// compared without a call.
inline bool SameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char* pA = a.data();
    const char* pB = b.data();
    if (n < 4) {
        // The first, middle and last bytes are every byte of a text this short.
        return n == 0 || (pA[0] == pB[0] && pA[n / 2] == pB[n / 2] && pA[n - 1] == pB[n - 1]);
    }
    if (n < 8) {
        std::uint32_t x[2], y[2];
        std::memcpy(&x[0], pA, 4);
        std::memcpy(&y[0], pB, 4);
        std::memcpy(&x[1], pA + n - 4, 4);
        std::memcpy(&y[1], pB + n - 4, 4);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    if (n <= 16) {
        std::uint64_t x[2], y[2];
        std::memcpy(&x[0], pA, 8);
        std::memcpy(&y[0], pB, 8);
        std::memcpy(&x[1], pA + n - 8, 8);
        std::memcpy(&y[1], pB + n - 8, 8);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    return std::memcmp(pA, pB, n) == 0;
}

// Makes the content what the slot (null: absent) holds, in the room it has.
inline void TakeContent(CContent& content, const CValueList* pSlot) {
    content.bPresent = pSlot != nullptr;
    const std::size_t nSize = pSlot ? pSlot->GetSize() : 0;
    content.values.resize(nSize);
    for (std::size_t n = 0; n < nSize; ++n) {
        const CValue* pValue = pSlot->GetValue(n);
        content.values[n].assign(pValue ? std::string_view(pValue->GetText()) : std::string_view());
    }
}

inline void Apply(CContent& content, EStore nStore, const std::string& strValue) {
    if (nStore == EStore::Replace) {
        content.bPresent = true;
        content.values.assign(1, strValue);
        return;
    }
    if (nStore == EStore::AppendSkip && content.bPresent &&
        std::find(content.values.begin(), content.values.end(), strValue) != content.values.end())
        return;
    content.bPresent = true;
    content.values.push_back(strValue);
}

// Sorts the list and drops repeats. A firing reads a handful of slots: those
// are sorted in place without the general sort's set-up.
inline void SortUnique(std::vector<std::uint32_t>& list) {
    if (list.size() <= 16) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            const std::uint32_t n = list[i];
            std::size_t j = i;
            for (; j > 0 && list[j - 1] > n; --j) list[j] = list[j - 1];
            list[j] = n;
        }
    } else {
        std::sort(list.begin(), list.end());
    }
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

inline void InsertSorted(std::vector<std::uint32_t>& list, std::uint32_t n) {
    auto it = std::lower_bound(list.begin(), list.end(), n);
    if (it == list.end() || *it != n)
        list.insert(it, n);
}

inline void EraseSorted(std::vector<std::uint32_t>& list, std::uint32_t n) {
    auto it = std::lower_bound(list.begin(), list.end(), n);
    if (it != list.end() && *it == n)
        list.erase(it);
}

// The slots not yet in working memory, by the place of their first store:
// few, and met in order, so a sorted array (the first at its back) serves
// where a tree would allocate a node at every insertion.
class CWaiting {
  public:
    using CItem = std::pair<Pos, std::uint32_t>;
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    const CItem& First() const { return m_items.back(); }
    void Insert(const CItem& item) {
        auto it = std::lower_bound(m_items.begin(), m_items.end(), item, std::greater<>());
        if (it == m_items.end() || *it != item)
            m_items.insert(it, item);
    }
    void Erase(const CItem& item) {
        auto it = std::lower_bound(m_items.begin(), m_items.end(), item, std::greater<>());
        if (it != m_items.end() && *it == item)
            m_items.erase(it);
    }

  private:
    std::vector<CItem> m_items;  // in descending order
};

// One bit per rule: flipping one costs nothing whatever the number of rules,
// where a sorted list of tens of thousands moves half of itself.
class CRuleBits {
  public:
    void Resize(std::size_t nBits) { m_words.assign((nBits + 63) / 64, 0); }
    void Set(std::uint32_t n, bool bOn) {
        std::uint64_t& word = m_words[n >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (n & 63);
        word = bOn ? (word | bit) : (word & ~bit);
    }
    // Calls f with every bit set in [nFrom, nUntil), in order.
    template <class F>
    void ForEach(std::uint32_t nFrom, std::uint32_t nUntil, F&& f) const {
        const std::uint64_t nLimit =
            std::min<std::uint64_t>(nUntil, static_cast<std::uint64_t>(m_words.size()) * 64);
        for (std::uint64_t n = nFrom; n < nLimit;) {
            std::uint64_t word = m_words[n >> 6] >> (n & 63);
            if (word == 0) {
                n = (n | 63) + 1;
                continue;
            }
            n += static_cast<std::uint64_t>(std::countr_zero(word));
            if (n >= nLimit)
                break;
            f(static_cast<std::uint32_t>(n));
            ++n;
        }
    }
    // The first bit set at nFrom or after, or kEnd.
    std::uint32_t Next(std::uint32_t nFrom) const {
        std::size_t nWord = nFrom >> 6;
        if (nWord >= m_words.size())
            return kEnd;
        std::uint64_t word = m_words[nWord] & (~std::uint64_t{0} << (nFrom & 63));
        while (word == 0) {
            if (++nWord == m_words.size())
                return kEnd;
            word = m_words[nWord];
        }
        return static_cast<std::uint32_t>(nWord * 64 +
                                          static_cast<std::size_t>(std::countr_zero(word)));
    }
    // The last bit set, or kEnd.
    std::uint32_t Last() const {
        for (std::size_t n = m_words.size(); n-- > 0;)
            if (m_words[n] != 0)
                return static_cast<std::uint32_t>(
                    n * 64 + 63 - static_cast<std::size_t>(std::countl_zero(m_words[n])));
        return kEnd;
    }

  private:
    std::vector<std::uint64_t> m_words;
};

}  // namespace runrecord
