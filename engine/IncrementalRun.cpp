#include "engine/IncrementalRun.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "engine/Firing.h"
#include "engine/FiringObserver.h"
#include "engine/FiringRecorder.h"
#include "engine/InterpreterView.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Cluster.h"
#include "kb/Inference.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WorkingMemory.h"
#include "kb/ZenkorDoc.h"

namespace {

using EStore = CFiringRecorder::EStore;

// A place in a run: the rule's index in firing order, then the store's number
// within the firing.
using Pos = std::uint64_t;
Pos PosOf(std::uint32_t nRule, std::uint32_t nStore = 0) {
    return (static_cast<Pos>(nRule) << 32) | nStore;
}
constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // no slot
constexpr Pos kNoPos = ~Pos{0};

// Names every run through a record, for the observers that follow them.
std::uint64_t s_nRuns = 0;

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
const CValueList* ListOf(const CObject* pObject) {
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
    if (n >= 8 && n <= 16) {
        std::uint64_t x[2], y[2];
        std::memcpy(&x[0], pA, 8);
        std::memcpy(&y[0], pB, 8);
        std::memcpy(&x[1], pA + n - 8, 8);
        std::memcpy(&y[1], pB + n - 8, 8);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    if (n >= 4 && n < 8) {
        std::uint32_t x[2], y[2];
        std::memcpy(&x[0], pA, 4);
        std::memcpy(&y[0], pB, 4);
        std::memcpy(&x[1], pA + n - 4, 4);
        std::memcpy(&y[1], pB + n - 4, 4);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            if (pA[i] != pB[i])
                return false;
        return true;
    }
    return std::memcmp(pA, pB, n) == 0;
}

CContent ContentOf(const CValueList* pSlot) {
    CContent content;
    if (pSlot == nullptr)
        return content;
    content.bPresent = true;
    content.values.reserve(pSlot->GetSize());
    for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
        const CValue* pValue = pSlot->GetValue(n);
        content.values.push_back(pValue ? pValue->GetText() : std::string());
    }
    return content;
}

void Apply(CContent& content, EStore nStore, const std::string& strValue) {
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
void SortUnique(std::vector<std::uint32_t>& list) {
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

void InsertSorted(std::vector<std::uint32_t>& list, std::uint32_t n) {
    auto it = std::lower_bound(list.begin(), list.end(), n);
    if (it == list.end() || *it != n)
        list.insert(it, n);
}

void EraseSorted(std::vector<std::uint32_t>& list, std::uint32_t n) {
    auto it = std::lower_bound(list.begin(), list.end(), n);
    if (it != list.end() && *it == n)
        list.erase(it);
}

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

}  // namespace

class CIncrementalRuns::CRecord : public CFiringRecorder {
  public:
    struct CStore {
        std::uint32_t nKey;
        EStore nStore;
        std::string strValue;
        bool operator==(const CStore&) const = default;
    };
    // What one firing depended on and did.
    struct CFiring {
        std::vector<std::uint32_t> reads;  // sorted, each slot once
        std::vector<CStore> stores;        // in order
        bool bOutside = false;
        bool bHeld = false;
        CConcept* pConcept = nullptr;  // the cursors it left (null: not moved)
        CProperty* pProperty = nullptr;
    };
    using CStores = std::map<Pos, std::pair<EStore, std::string>>;
    // A value's first AppendSkip store, and whether the start already holds
    // the value (then the store adds nothing).
    struct CFirst {
        Pos pos;
        const std::string* pValue;
        bool bInStart;
    };
    // One slot the runs read or store.
    struct CSlot {
        CContent start;                      // at the start of the recorded run
        std::vector<std::uint32_t> readers;  // rules that read it, sorted
        std::size_t nStores = 0;
        std::size_t nNotSkip = 0;  // stores other than AppendSkip
        // Every store by place, kept from the slot's first store other than
        // AppendSkip on (a slot that has only those needs none).
        CStores stores;
        bool bMapped = false;
        // The places each value is stored at by AppendSkip, and each such
        // value's first place in order: with no other store, the slot is its
        // start and these values in that order.
        std::unordered_map<std::string, std::vector<Pos>, CStringHash, std::equal_to<>> places;
        std::vector<CFirst> firsts;
        bool bWriter = false;          // listed in m_writers
        std::uint32_t nEntry = kNone;  // the walk's entry that describes it
        // During a run, valid while nRun is the record's current run (a slot
        // no run has touched yet holds what every run starts with).
        std::uint64_t nRun = 0;
        std::uint32_t nFresh = 0;         // working memory holds the content before this rule
        std::uint32_t nDirtyFrom = kEnd;  // content may differ from the recorded run from here
        bool bInMemory = false;           // present in working memory
    };
    struct CRuleAt {
        CRule* pRule;
        CCluster* pCluster;
        std::size_t nAt;
    };
    // What the last walk of working memory found at one place of its entry
    // store: the key there and its slot (none for a key no rule touched while
    // there were nSlots slots). The slot's start is kept here too, so that the
    // walk finds all it compares in one place.
    struct CEntry {
        std::uint32_t nKey = kNone;
        std::uint32_t nSlots = kNone;
        bool bStart = false;  // the slot was present at the start
        std::string strKey;
        std::string strStart;  // its values then, each as its length (4 bytes) and text
    };

    CRecord(CZenkorDoc& doc, CInterpreterView& view) : m_pDoc(&doc), m_pView(&view) {}

    void SetCrossCheck(bool bCrossCheck) { m_bCrossCheck = bCrossCheck; }

    // Whether this record was made for these rules.
    bool Matches(const CInterpreterView& view, const std::vector<CCluster*>& clusters) const {
        if (&view != m_pView || clusters != m_clusters)
            return false;
        // A map with the version it had lists the same rules.
        for (std::size_t n = 0; n < clusters.size(); ++n)
            if (clusters[n]->m_mapRules.GetVersion() != m_versions[n])
                return false;
        return true;
    }

    void Build(const std::vector<CCluster*>& clusters) {
        m_clusters = clusters;
        for (CCluster* pCluster : clusters) {
            m_versions.push_back(pCluster->m_mapRules.GetVersion());
            std::size_t n = 0;
            for (const auto& assoc : pCluster->m_mapRules) {
                std::size_t nAt = n++;
                if (assoc.value == nullptr || !assoc.value->IsKindOf(&CRule::classInfo))
                    continue;
                m_rules.push_back({static_cast<CRule*>(assoc.value), pCluster, nAt});
            }
        }
        m_firings.resize(m_rules.size());
        m_scheduled.Resize(m_rules.size());
        m_held.Resize(m_rules.size());
        m_movedConcept.Resize(m_rules.size());
        m_movedProperty.Resize(m_rules.size());
    }

    // Runs through the record; pObserver, when set, follows repeated runs.
    // Declines (returns nothing, record and observer untouched) a repeated
    // run whose change of working memory reaches nPlainFrom percent of the
    // rules or more: firing them through the record would cost more than a
    // plain run.
    std::optional<std::size_t> Run(bool bFirst, CFiringObserver* pObserver,
                                   std::size_t nPlainFrom) {
        CWorkingMemory& memory = *m_pDoc->m_pWorkingMemory;
        Walk(memory);
        if (!bFirst && nPlainFrom <= 100) {
            std::size_t nReached = m_outside.size();
            for (const auto& [nKey, pSlot] : m_changed) nReached += m_slots[nKey].readers.size();
            if (!m_rules.empty() && 100 * nReached >= nPlainFrom * m_rules.size())
                return std::nullopt;  // the next walk looks at what this one did again
        }
        m_mark = m_nextMark;

        m_pMemory = &memory;
        m_waiting.clear();
        const std::uint64_t nRun = ++s_nRuns;
        if (pObserver && !pObserver->BeginRepeatedRun(bFirst ? 0 : m_nLastRun, nRun))
            bFirst = true;
        m_nLastRun = nRun;
        if (bFirst) {
            for (std::uint32_t n = 0; n < m_rules.size(); ++n) Schedule(n);
        } else {
            for (std::uint32_t nOutside : m_outside) Schedule(nOutside);
        }
        for (const auto& [nKey, pSlot] : m_changed) {
            SetStart(nKey, ContentOf(pSlot));
            MarkDirty(nKey, 0);
        }
        for (std::uint32_t nKey : m_writers) {
            CSlot& slot = Live(nKey);
            if (!slot.bInMemory && slot.nStores > 0)
                m_waiting.insert({FirstStore(slot), nKey});
        }

        std::size_t nFirings = 0;
        CFiringRecorder::CScope scope(this);
        std::uint32_t nRepeatFrom = 0;  // held rules before this one were shown
        auto ShowRepeated = [&](std::uint32_t nUntil) {
            m_held.ForEach(nRepeatFrom, nUntil,
                           [&](std::uint32_t nHeld) { pObserver->OnRuleRepeated(nHeld); });
        };
        for (std::uint32_t nRule = m_scheduled.Next(0); nRule != kEnd;
             nRule = m_scheduled.Next(nRule + 1)) {
            // Only later rules are scheduled from here on.
            m_scheduled.Set(nRule, false);
            // The next rule's record is far from this one's in a large rule
            // base: fetched while this one fires.
            if (std::uint32_t nNext = m_scheduled.Next(nRule + 1); nNext != kEnd) {
                __builtin_prefetch(&m_rules[nNext]);
                __builtin_prefetch(&m_firings[nNext]);
            }
            CreateBefore(PosOf(nRule), nRule);
            if (pObserver) {
                ShowRepeated(nRule);
                nRepeatFrom = nRule + 1;
                pObserver->OnFiringPlace(nRule);
            }
            Fire(nRule);
            ++nFirings;
        }
        if (pObserver) {
            ShowRepeated(kEnd);
            pObserver->EndRepeatedRun();
        }
        m_nRule = kEnd;
        CreateBefore(PosOf(kEnd), kEnd);
        for (std::uint32_t nKey : m_writers)
            if (m_slots[nKey].nStores > 0)
                Bring(nKey, kEnd);
        m_pMemory = nullptr;

        if (!m_rules.empty())
            m_pDoc->m_pCurRule = m_rules.back().pRule;
        if (std::uint32_t n = m_movedConcept.Last(); n != kEnd)
            m_pDoc->m_pCurConcept = m_firings[n].pConcept;
        if (std::uint32_t n = m_movedProperty.Last(); n != kEnd)
            m_pDoc->m_pCurProperty = m_firings[n].pProperty;
        return nFirings;
    }

    // The recorder side, during a firing.
    void OnRead(std::string_view strKey) override { OnReadHashed(strKey, HashOf(strKey)); }
    void OnStore(std::string_view strKey, EStore nStore, std::string_view strValue) override {
        OnStoreHashed(strKey, HashOf(strKey), nStore, strValue);
    }
    void OnReadHashed(std::string_view strKey, std::uint32_t nKeyHash) override {
        if (m_pMemory == nullptr)
            return;
        std::uint32_t nKey = Intern(strKey, nKeyHash);
        m_current.reads.push_back(nKey);
        if (m_slots[nKey].nStores != 0)
            Bring(nKey, m_nRule);
    }
    void OnStoreHashed(std::string_view strKey, std::uint32_t nKeyHash, EStore nStore,
                       std::string_view strValue) override {
        if (m_pMemory == nullptr)
            return;
        std::uint32_t nKey = Intern(strKey, nKeyHash);
        Bring(nKey, m_nRule);
        m_current.stores.push_back({nKey, nStore, std::string(strValue)});
    }
    void OnCursor(CConcept* pConcept, CProperty* pProperty) override {
        if (pConcept)
            m_current.pConcept = pConcept;
        if (pProperty)
            m_current.pProperty = pProperty;
    }
    // The user or the clock is about to be reached: what a prompt shows,
    // and what the session around it prints, is working memory as a full
    // run has it at this step, so every slot an earlier rule stores is
    // brought up to this rule first, not only those this rule reads.
    void OnOutside() override {
        m_current.bOutside = true;
        if (m_pMemory != nullptr)
            BringAll(m_nRule);
    }

  private:
    // Finds the slots whose content differs from the recorded start (into
    // m_changed). Every slot's start is what working memory held at the last
    // walk, so only a slot changed since then can differ: with the journal's
    // word for which those are, only they are looked at; otherwise all.
    void Walk(CWorkingMemory& memory) {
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
    bool WalkNoted(const CWorkingMemory& memory,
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
    static bool Holds(const CContent& content, const CValueList* pSlot) {
        if (pSlot == nullptr || !content.bPresent)
            return pSlot == nullptr && !content.bPresent;
        if (pSlot->GetSize() != content.values.size())
            return false;
        for (std::size_t n = 0; n < content.values.size(); ++n) {
            const CValue* pValue = pSlot->GetValue(n);
            if (!SameText(pValue ? std::string_view(pValue->GetText()) : std::string_view(),
                          content.values[n]))
                return false;
        }
        return true;
    }

    // The same from every slot working memory holds now or held at the
    // start. Working memory is walked, each entry known by its place from the
    // last walk and only its key compared, and the slots present at the start
    // are visited only when some of them were not met.
    void WalkAll(CWorkingMemory& memory,
                 std::vector<std::pair<std::uint32_t, const CValueList*>>& changed) {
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
            if (!SameText(entry.strKey, assoc.key) ||
                (entry.nKey == kNone && entry.nSlots != nSlots))
                Describe(entry, static_cast<std::uint32_t>(nEntry), assoc.key);
            const std::uint32_t nKey = entry.nKey;
            if (nKey == kNone)
                return;
            m_seen[nKey] = m_nEpoch;
            if (entry.bStart)
                ++nMet;
            const CValueList* pSlot = ListOf(assoc.value);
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
    void Describe(CEntry& entry, std::uint32_t nEntry, std::string_view strKey) {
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

    static void KeepStart(CEntry& entry, const CContent& start) {
        entry.bStart = start.bPresent;
        entry.strStart.clear();
        for (const std::string& strValue : start.values) {
            auto nLength = static_cast<std::uint32_t>(strValue.size());
            entry.strStart.append(reinterpret_cast<const char*>(&nLength), sizeof nLength);
            entry.strStart.append(strValue);
        }
    }

    // Whether the slot (null: absent) holds exactly the start the entry keeps.
    static bool EntryHolds(const CEntry& entry, const CValueList* pSlot) {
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
                !SameText(std::string_view(p, nLength), strValue))
                return false;
            p += nLength;
        }
        return p == pEnd;
    }

    // The slot's start is this content from now on.
    void SetStart(std::uint32_t nKey, CContent content) {
        CSlot& slot = m_slots[nKey];
        m_nStartPresent += std::size_t{content.bPresent} - std::size_t{slot.start.bPresent};
        m_startPresent[nKey] = content.bPresent;
        slot.start = std::move(content);
        MarkInStart(slot);
        if (slot.nEntry < m_entries.size() && m_entries[slot.nEntry].nKey == nKey)
            KeepStart(m_entries[slot.nEntry], slot.start);
    }

    // The slot, its run state made this run's.
    CSlot& Live(std::uint32_t nKey) {
        CSlot& slot = m_slots[nKey];
        if (slot.nRun != m_nEpoch) {
            slot.nRun = m_nEpoch;
            slot.nFresh = 0;
            slot.nDirtyFrom = kEnd;
            slot.bInMemory = slot.start.bPresent;
        }
        return slot;
    }

    // Only a rule later than the one firing is scheduled during a run.
    void Schedule(std::uint32_t nRule) { m_scheduled.Set(nRule, true); }

    // The slot's content may differ from the recorded run's from rule nFrom
    // on: its readers from there fire again.
    void MarkDirty(std::uint32_t nKey, std::uint32_t nFrom) {
        CSlot& slot = Live(nKey);
        if (nFrom >= slot.nDirtyFrom)
            return;
        auto it = std::lower_bound(slot.readers.begin(), slot.readers.end(), nFrom);
        auto itEnd = slot.nDirtyFrom == kEnd
                         ? slot.readers.end()
                         : std::lower_bound(it, slot.readers.end(), slot.nDirtyFrom);
        for (; it != itEnd; ++it) Schedule(*it);
        slot.nDirtyFrom = nFrom;
    }

    static std::uint32_t HashOf(std::string_view strKey) {
        return CNameMap<CObject*>::HashKey(strKey);
    }
    static std::size_t Spread(std::uint32_t nHash) {
        return static_cast<std::size_t>((nHash * 0x9E3779B97F4A7C15ull) >> 32);
    }

    // The slot of the key (nHash its HashOf), or kNone.
    std::uint32_t Find(std::string_view strKey, std::uint32_t nHash) const {
        if (m_index.empty())
            return kNone;
        const std::size_t nMask = m_index.size() - 1;
        for (std::size_t i = Spread(nHash) & nMask;; i = (i + 1) & nMask) {
            const auto& [nAt, nSlot] = m_index[i];
            if (nSlot == kNone)
                return kNone;
            if (nAt == nHash && SameText(m_keys[nSlot], strKey))
                return nSlot;
        }
    }

    void IndexSlot(std::uint32_t nHash, std::uint32_t nSlot) {
        const std::size_t nMask = m_index.size() - 1;
        std::size_t i = Spread(nHash) & nMask;
        while (m_index[i].second != kNone) i = (i + 1) & nMask;
        m_index[i] = {nHash, nSlot};
    }

    std::uint32_t Intern(std::string_view strKey, std::uint32_t nHash) {
        std::uint32_t nFound = Find(strKey, nHash);
        if (nFound != kNone) [[likely]]
            return nFound;
        return InternNew(strKey, nHash);
    }

    // A key met for the first time.
    [[gnu::noinline]] std::uint32_t InternNew(std::string_view strKey, std::uint32_t nHash) {
        auto nKey = static_cast<std::uint32_t>(m_slots.size());
        if (2 * (m_slots.size() + 1) > m_index.size()) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> index(
                std::max<std::size_t>(64, 2 * m_index.size()), {0, kNone});
            m_index.swap(index);
            for (std::uint32_t n = 0; n < m_slots.size(); ++n) IndexSlot(m_hashes[n], n);
        }
        CSlot& slot = m_slots.emplace_back();
        m_keys.emplace_back(strKey);
        m_hashes.push_back(nHash);
        IndexSlot(nHash, nKey);
        // Touched for the first time in this run, and no store of this run
        // came before: what it holds is what the run started with.
        slot.start = ContentOf(m_pMemory->FindList(strKey, nHash));
        slot.nRun = m_nEpoch;
        slot.bInMemory = slot.start.bPresent;
        m_startPresent.push_back(slot.start.bPresent);
        m_nStartPresent += slot.start.bPresent;
        slot.nFresh = m_nRule;
        slot.nDirtyFrom = kEnd;
        return nKey;
    }

    // What the slot holds before rule nRule: the run's start and every store
    // of an earlier rule.
    CContent ContentBefore(const CSlot& slot, std::uint32_t nRule) const {
        Pos limit = PosOf(nRule);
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
            Apply(content, it->second.first, it->second.second);
        return content;
    }

    // Puts the slot, absent until now, into working memory with its content
    // before rule nRule.
    void Create(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule) {
        m_made.clear();
        CContent content;
        if (slot.nNotSkip == 0) {
            // The start and the values first stored before the rule (as
            // ContentBefore gives them).
            auto itEnd = FirstFrom(slot.firsts, PosOf(nRule));
            for (const std::string& strValue : slot.start.values) m_made.push_back(strValue);
            for (auto it = slot.firsts.cbegin(); it != itEnd; ++it)
                if (!it->bInStart)
                    m_made.push_back(*it->pValue);
        } else {
            content = ContentBefore(slot, nRule);
            for (const std::string& strValue : content.values) m_made.push_back(strValue);
        }
        m_pMemory->SetValues(m_keys[nKey], m_hashes[nKey], m_made);
        if (!slot.bInMemory) {
            m_waiting.erase({FirstStore(slot), nKey});
            slot.bInMemory = true;
        }
    }

    // The slot's list in working memory, to be changed in place (the journal
    // is told once for all the changes; a note of nothing changed is
    // harmless); or, when the slot is not there yet, an empty edit, the slot
    // put there whole with its content before rule nRule.
    CWorkingMemory::CSlotEdit ListToChange(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule) {
        if (slot.bInMemory)
            if (CWorkingMemory::CSlotEdit edit = m_pMemory->Edit(m_keys[nKey], m_hashes[nKey]))
                return edit;
        Create(slot, nKey, nRule);
        return {};
    }

    // Makes working memory hold the slot's content before rule nRule. What it
    // holds is the content before nFresh, so only the stores in between are
    // applied; a slot not yet in working memory is made whole.
    void Bring(std::uint32_t nKey, std::uint32_t nRule) {
        if (m_slots[nKey].nStores == 0)
            return;  // what it holds is what every run gives it
        CSlot& slot = Live(nKey);
        if (slot.nFresh >= nRule)
            return;
        Pos from = PosOf(slot.nFresh);
        Pos to = PosOf(nRule);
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

    // Makes every slot a rule stores hold what it holds before rule nRule
    // in a full run. The slots whose first store comes before the rule are
    // in working memory already (CreateBefore ran as the rule was reached);
    // the others are not made early.
    void BringAll(std::uint32_t nRule) {
        CreateBefore(PosOf(nRule), nRule);
        for (std::uint32_t nKey : m_writers) {
            CSlot& slot = Live(nKey);
            if (slot.nStores > 0 && slot.bInMemory && slot.nFresh < nRule)
                Bring(nKey, nRule);
        }
    }

    // Puts into working memory, in the order a full run creates them, the
    // slots whose first store comes before pos; nRule is the rule about to fire.
    void CreateBefore(Pos pos, std::uint32_t nRule) {
        while (!m_waiting.empty() && m_waiting.begin()->first < pos) {
            std::uint32_t nKey = m_waiting.begin()->second;
            Live(nKey).nFresh = 0;
            Bring(nKey, nRule);
        }
    }

    void Fire(std::uint32_t nRule) {
        const CRuleAt& at = m_rules[nRule];
        m_nRule = nRule;
        m_current.reads.clear();
        m_current.stores.clear();
        m_current.bOutside = false;
        m_current.bHeld = false;
        m_current.pConcept = nullptr;
        m_current.pProperty = nullptr;
        m_pDoc->m_pCurRule = at.pRule;
        m_current.bHeld = FireRuleOfCluster(*at.pRule, *m_pDoc, *at.pCluster, at.nAt, *m_pView);
        // Where the firing left a cursor it moved: an observer may have moved
        // it on and back again.
        if (m_current.pConcept)
            m_current.pConcept = m_pDoc->m_pCurConcept;
        if (m_current.pProperty)
            m_current.pProperty = m_pDoc->m_pCurProperty;
        SortUnique(m_current.reads);

        CFiring& old = m_firings[nRule];
        if (old.reads != m_current.reads) {
            for (std::uint32_t nKey : old.reads) EraseSorted(m_slots[nKey].readers, nRule);
            for (std::uint32_t nKey : m_current.reads) InsertSorted(m_slots[nKey].readers, nRule);
        }
        if (old.bOutside != m_current.bOutside) {
            if (m_current.bOutside)
                InsertSorted(m_outside, nRule);
            else
                EraseSorted(m_outside, nRule);
        }
        if (old.bHeld != m_current.bHeld)
            m_held.Set(nRule, m_current.bHeld);
        m_movedConcept.Set(nRule, m_current.pConcept != nullptr);
        m_movedProperty.Set(nRule, m_current.pProperty != nullptr);
        if (old.stores != m_current.stores) {
            for (std::uint32_t n = 0; n < old.stores.size(); ++n) Forget(nRule, n, old.stores[n]);
            for (std::uint32_t n = 0; n < m_current.stores.size(); ++n)
                Learn(nRule, n, m_current.stores[n]);
            for (const CStore& store : old.stores) MarkDirty(store.nKey, nRule + 1);
            for (const CStore& store : m_current.stores) MarkDirty(store.nKey, nRule + 1);
        }
        // The stores went to working memory as this rule made them.
        for (const CStore& store : m_current.stores) {
            CSlot& slot = Live(store.nKey);
            slot.nFresh = nRule + 1;
            if (!slot.bInMemory) {
                slot.bInMemory = true;
                m_waiting.erase({FirstStore(slot), store.nKey});
            }
        }
        // The old firing's buffers serve the next one.
        std::swap(old, m_current);
        m_current.reads.clear();
        m_current.stores.clear();
    }

    // Moves the value's entry among the first places from oldFirst to
    // newFirst (kNoPos: none).
    static void MoveFirst(CSlot& slot, Pos oldFirst, Pos newFirst, const std::string* pValue) {
        bool bInStart = false;
        if (oldFirst != kNoPos) {
            auto it = FirstFrom(slot.firsts, oldFirst);
            if (it != slot.firsts.end() && it->pos == oldFirst) {
                // Most moves keep the entry between its neighbours: it stays.
                if (newFirst != kNoPos && (it == slot.firsts.begin() || (it - 1)->pos < newFirst) &&
                    (it + 1 == slot.firsts.end() || newFirst < (it + 1)->pos)) {
                    it->pos = newFirst;
                    return;
                }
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

    // The first entry at pos or after.
    static std::vector<CFirst>::iterator FirstFrom(std::vector<CFirst>& firsts, Pos pos) {
        return std::lower_bound(firsts.begin(), firsts.end(), pos,
                                [](const CFirst& first, Pos at) { return first.pos < at; });
    }
    static std::vector<CFirst>::const_iterator FirstFrom(const std::vector<CFirst>& firsts,
                                                         Pos pos) {
        return std::lower_bound(firsts.begin(), firsts.end(), pos,
                                [](const CFirst& first, Pos at) { return first.pos < at; });
    }

    // The slot's start changed: which first stores add to it is told again.
    static void MarkInStart(CSlot& slot) {
        if (slot.firsts.empty())
            return;
        std::unordered_set<std::string_view> start(slot.start.values.begin(),
                                                   slot.start.values.end());
        for (CFirst& first : slot.firsts) first.bInStart = start.contains(*first.pValue);
    }

    // The place of the slot's first store (it has one).
    static Pos FirstStore(const CSlot& slot) {
        return slot.bMapped ? slot.stores.begin()->first : slot.firsts.front().pos;
    }

    void Forget(std::uint32_t nRule, std::uint32_t nAt, const CStore& store) {
        CSlot& slot = Live(store.nKey);
        Pos pos = PosOf(nRule, nAt);
        const bool bWaiting = !slot.bInMemory && slot.nStores > 0;
        if (bWaiting)
            m_waiting.erase({FirstStore(slot), store.nKey});
        if (slot.bMapped)
            if (auto it = slot.stores.find(pos); it != slot.stores.end())
                m_spare.push_back(slot.stores.extract(it));
        --slot.nStores;
        if (store.nStore != EStore::AppendSkip) {
            --slot.nNotSkip;
        } else if (auto it = slot.places.find(store.strValue); it != slot.places.end()) {
            auto& places = it->second;
            auto itPos = std::lower_bound(places.begin(), places.end(), pos);
            if (itPos != places.end() && *itPos == pos) {
                bool bFirst = itPos == places.begin();
                places.erase(itPos);
                if (bFirst)
                    MoveFirst(slot, pos, places.empty() ? kNoPos : places.front(), &it->first);
            }
            if (places.empty())
                slot.places.erase(it);
        }
        if (bWaiting && slot.nStores > 0)
            m_waiting.insert({FirstStore(slot), store.nKey});
    }

    // Puts the store in the slot's map of every store, its node one that
    // served before where there is one, in place of an allocation.
    void PutStore(CSlot& slot, Pos pos, EStore nStore, const std::string& strValue) {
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
        if (!result.inserted)
            result.position->second = {nStore, strValue};
    }

    void Learn(std::uint32_t nRule, std::uint32_t nAt, const CStore& store) {
        CSlot& slot = Live(store.nKey);
        Pos pos = PosOf(nRule, nAt);
        if (!slot.bInMemory && slot.nStores > 0)
            m_waiting.erase({FirstStore(slot), store.nKey});
        if (store.nStore != EStore::AppendSkip) {
            ++slot.nNotSkip;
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
            m_waiting.insert({FirstStore(slot), store.nKey});
    }

    CZenkorDoc* m_pDoc;
    CInterpreterView* m_pView;  // the view the record was made for, the first view in each run
    std::vector<CCluster*> m_clusters;
    std::vector<std::uint64_t> m_versions;  // of the clusters' maps the rules were listed from
    std::vector<CRuleAt> m_rules;
    std::vector<CFiring> m_firings;
    std::vector<std::uint32_t> m_outside;  // rules that reached outside, sorted
    CRuleBits m_held;                      // rules whose last firing held
    CRuleBits m_movedConcept;              // rules whose last firing moved a cursor
    CRuleBits m_movedProperty;
    std::uint64_t m_nLastRun = 0;
    // By slot, whether it was present at the last run's start; how many were.
    std::vector<bool> m_startPresent;
    std::size_t m_nStartPresent = 0;
    std::uint64_t m_nEpoch = 0;
    std::vector<CSlot> m_slots;
    std::vector<std::string> m_keys;      // by slot, apart from the rest for the lookups
    std::vector<std::uint32_t> m_hashes;  // by slot, its key's HashOf
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_index;  // open addressing: hash, slot
    std::vector<std::uint32_t> m_writers;  // slots that were ever stored, once each
    std::vector<CStores::node_type> m_spare;
    const CWorkingMemory* m_pWalked = nullptr;  // the working memory m_entries describe
    std::vector<CEntry> m_entries;
    std::vector<std::uint64_t> m_seen;   // by slot: the last walk of everything that met it
    std::vector<std::uint64_t> m_noted;  // by slot: the last walk of the journal that met it
    // Where working memory's journal stood at the last walk of a run made,
    // and at the latest walk.
    CWorkingMemory::CJournalMark m_mark;
    CWorkingMemory::CJournalMark m_nextMark;
    bool m_bCrossCheck = false;
    std::vector<std::pair<std::uint32_t, const CValueList*>> m_changed;
    std::vector<std::string_view> m_made;  // the values of a slot being made

    // During a run.
    CWorkingMemory* m_pMemory = nullptr;
    std::uint32_t m_nRule = 0;
    CFiring m_current;
    CRuleBits m_scheduled;                              // rules still to fire in this run
    std::set<std::pair<Pos, std::uint32_t>> m_waiting;  // slots not yet in memory, by first store
};

#ifdef FULBEX_CROSS_CHECK
constexpr bool kCrossCheckByDefault = true;
#else
constexpr bool kCrossCheckByDefault = false;
#endif

CIncrementalRuns::CIncrementalRuns() : m_bCrossCheck(kCrossCheckByDefault) {}
CIncrementalRuns::~CIncrementalRuns() = default;

void CIncrementalRuns::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    if (!bEnabled)
        Clear();
}

void CIncrementalRuns::Clear() {
    m_mapRecords.clear();
    m_pDoc = nullptr;
}

void CIncrementalRuns::Run(CZenkorDoc& doc, std::string_view strInference, CInterpreterView& view) {
    // A record serves one document at one knowledge-base version: rule texts
    // and property types changed (CZenkorDoc::ChangeKnowledgeBase), or another
    // knowledge base loaded, and every record is made anew.
    if (&doc != m_pDoc || doc.GetKbVersion() != m_nKbVersion) {
        Clear();
        m_pDoc = &doc;
        m_nKbVersion = doc.GetKbVersion();
    }
    CInference* pInference = nullptr;
    if (!doc.m_mapInferences.Lookup(strInference, pInference))
        return;
    std::vector<CCluster*> clusters;
    for (const std::string& strCluster : pInference->m_listClusters) {
        CCluster* pCluster = nullptr;
        if (!doc.m_mapClusters.Lookup(strCluster, pCluster))
            break;
        clusters.push_back(pCluster);
    }
    try {
        std::unique_ptr<CRecord>& pRecord = m_mapRecords[std::string(strInference)];
        bool bFirst = pRecord == nullptr || !pRecord->Matches(view, clusters);
        if (bFirst) {
            pRecord = std::make_unique<CRecord>(doc, view);
            pRecord->Build(clusters);
        }
        CFiringObserver* pObserver = view.GetFiringObserver();
        pRecord->SetCrossCheck(m_bCrossCheck);
        if (std::optional<std::size_t> nFirings = pRecord->Run(bFirst, pObserver, m_nPlainFrom)) {
            m_nLastFirings = *nFirings;
            return;
        }
    } catch (...) {
        // A run cut short (memory ran out, say) leaves its record half made: no
        // later run may trust any record, so the next one is a full run.
        Clear();
        throw;
    }
    m_nLastFirings = 0;
    for (CCluster* pCluster : clusters) {
        FireCluster(*pCluster, doc);
        m_nLastFirings += pCluster->m_mapRules.GetCount();
    }
}
