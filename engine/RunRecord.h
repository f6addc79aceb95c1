#pragma once

// The record of one inference's repeated runs (IncrementalRun.h): what each
// firing read and stored, and what working memory held at the recorded
// run's start. Its work is in four files: the run and each firing
// (RunRecord.cpp), the walk that finds the slots changed since
// (RunRecordWalk.cpp), bringing a slot up to a place in the run
// (RunRecordBring.cpp), and keeping each slot's stores in order
// (RunRecordStores.cpp).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/FiringRecorder.h"
#include "engine/IncrementalRun.h"
#include "engine/RunRecordBasics.h"
#include "kb/Cluster.h"
#include "kb/WorkingMemory.h"

class CConcept;
class CFiringObserver;
class CInterpreterView;
class CProperty;
class CRule;
class CZenkorDoc;

class CIncrementalRuns::CRecord : public CFiringRecorder {
  public:
    using Pos = runrecord::Pos;
    using CContent = runrecord::CContent;
    using CRuleBits = runrecord::CRuleBits;
    using CStringHash = runrecord::CStringHash;
    static constexpr std::uint32_t kEnd = runrecord::kEnd;
    static constexpr std::uint32_t kNone = runrecord::kNone;
    static constexpr Pos kNoPos = runrecord::kNoPos;

    struct CStore {
        std::uint32_t nKey;
        EStore nStore;
        std::string strValue;
        bool operator==(const CStore&) const = default;
    };
    // What one firing depended on and did. Its reads (sorted, each slot
    // once) and its stores (in order) are slices of two arrays that hold
    // every firing's in firing order (m_reads, m_stores), each slice with
    // room for as many as it first held or more.
    struct CFiring {
        std::uint32_t nReads = 0;
        std::uint32_t nReadCount = 0;
        std::uint32_t nReadRoom = 0;
        std::uint32_t nStores = 0;
        std::uint32_t nStoreCount = 0;
        std::uint32_t nStoreRoom = 0;
        bool bOutside = false;
        bool bHeld = false;
        CConcept* pConcept = nullptr;  // the cursors it left (null: not moved)
        CProperty* pProperty = nullptr;
    };
    // The firing under way.
    struct CCurrent {
        std::vector<std::uint32_t> reads;
        std::vector<CStore> stores;
        bool bOutside = false;
        bool bHeld = false;
        CConcept* pConcept = nullptr;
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
        // Working memory holds the list the slot's last removal took out,
        // put back whole (PutBackRemoved): what it holds is told only by a
        // look, and is made right, changing only what differs, when the
        // slot is brought up to a place.
        bool bPutBack = false;
    };
    struct CRuleAt {
        CRule* pRule;
        CCluster* pCluster;
        std::size_t nAt;
    };
    // A place of the index of slots by key: the key's hash, length and first
    // bytes, so that a lookup mostly reads nothing else, and its slot (kNone:
    // the place is free). Half a cache line.
    struct CIndexEntry {
        std::uint32_t nHash = 0;
        std::uint32_t nSlot = kNone;
        std::uint32_t nLength = 0;
        char head[20] = {};
    };
    static constexpr std::size_t kHead = sizeof(CIndexEntry::head);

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

    void Build(const std::vector<CCluster*>& clusters);

    // Runs through the record; pObserver, when set, follows repeated runs.
    // Declines (returns nothing, record and observer untouched) a repeated
    // run whose change of working memory reaches nPlainFrom percent of the
    // rules or more: firing them through the record would cost more than a
    // plain run.
    std::optional<std::size_t> Run(bool bFirst, CFiringObserver* pObserver, std::size_t nPlainFrom);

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
        if (m_written[nKey])
            Bring(nKey, m_nRule);
    }
    void OnStoreHashed(std::string_view strKey, std::uint32_t nKeyHash, EStore nStore,
                       std::string_view strValue) override {
        if (m_pMemory == nullptr)
            return;
        std::uint32_t nKey = Intern(strKey, nKeyHash);
        // A value added unless held to a slot put back whole, whose every
        // store adds so, changes nothing the slot will hold once made right.
        const CSlot& slot = m_slots[nKey];
        if (!(nStore == EStore::AppendSkip && slot.nNotSkip == 0 && slot.nRun == m_nEpoch &&
              slot.bPutBack))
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
    void Walk(CWorkingMemory& memory);

    // The slots the journal noted since the last walk that differ from their
    // start.
    bool WalkNoted(const CWorkingMemory& memory,
                   std::vector<std::pair<std::uint32_t, const CValueList*>>& changed);

    // Whether the slot (null: absent) holds exactly this content.
    static bool Holds(const CContent& content, const CValueList* pSlot);

    // The same from every slot working memory holds now or held at the
    // start. Working memory is walked, each entry known by its place from the
    // last walk and only its key compared, and the slots present at the start
    // are visited only when some of them were not met.
    void WalkAll(CWorkingMemory& memory,
                 std::vector<std::pair<std::uint32_t, const CValueList*>>& changed);

    // Makes the entry at this place describe the key: its slot (one entry
    // describes a slot, the last one found for it) or none.
    void Describe(CEntry& entry, std::uint32_t nEntry, std::string_view strKey);

    static void KeepStart(CEntry& entry, const CContent& start);

    // Whether the slot (null: absent) holds exactly the start the entry keeps.
    static bool EntryHolds(const CEntry& entry, const CValueList* pSlot);

    // The slot's start is what it holds now (null: absent).
    void SetStart(std::uint32_t nKey, const CValueList* pSlot);

    // The slot, its run state made this run's.
    CSlot& Live(std::uint32_t nKey) {
        CSlot& slot = m_slots[nKey];
        if (slot.nRun != m_nEpoch) {
            slot.nRun = m_nEpoch;
            slot.nFresh = 0;
            slot.nDirtyFrom = kEnd;
            slot.bInMemory = slot.start.bPresent;
            slot.bPutBack = false;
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
            const CIndexEntry& entry = m_index[i];
            if (entry.nSlot == kNone)
                return kNone;
            if (entry.nHash == nHash && entry.nLength == strKey.size() && IsKeyOf(entry, strKey))
                return entry.nSlot;
        }
    }

    // Whether the entry, of the key's length, is the key's: its first bytes
    // are in the entry, any others in m_keys.
    bool IsKeyOf(const CIndexEntry& entry, std::string_view strKey) const {
        if (strKey.size() <= kHead)
            return runrecord::SameText(std::string_view(entry.head, strKey.size()), strKey);
        return runrecord::SameText(std::string_view(entry.head, kHead), strKey.substr(0, kHead)) &&
               runrecord::SameText(std::string_view(m_keys[entry.nSlot]).substr(kHead),
                                   strKey.substr(kHead));
    }

    void IndexSlot(std::uint32_t nHash, std::uint32_t nSlot) {
        const std::size_t nMask = m_index.size() - 1;
        std::size_t i = Spread(nHash) & nMask;
        while (m_index[i].nSlot != kNone) i = (i + 1) & nMask;
        CIndexEntry& entry = m_index[i];
        const std::string& strKey = m_keys[nSlot];
        entry.nHash = nHash;
        entry.nSlot = nSlot;
        entry.nLength = static_cast<std::uint32_t>(strKey.size());
        std::memcpy(entry.head, strKey.data(), std::min(strKey.size(), kHead));
    }

    std::uint32_t Intern(std::string_view strKey, std::uint32_t nHash) {
        std::uint32_t nFound = Find(strKey, nHash);
        if (nFound != kNone) [[likely]]
            return nFound;
        return InternNew(strKey, nHash);
    }

    // Room for this many slots, so that a first run's slots, about as many
    // as working memory holds, are not moved as they come.
    void ReserveSlots(std::size_t nSlots);

    // A key met for the first time.
    [[gnu::noinline]] std::uint32_t InternNew(std::string_view strKey, std::uint32_t nHash);

    // What the slot holds before rule nRule: the run's start and every store
    // of an earlier rule.
    CContent ContentBefore(const CSlot& slot, std::uint32_t nRule) const;

    // Puts the slot, absent until now, into working memory with its content
    // before rule nRule.
    void Create(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule);

    // The slot's list in working memory, to be changed in place (the journal
    // is told once for all the changes; a note of nothing changed is
    // harmless); or, when the slot is not there yet, an empty edit, the slot
    // put there whole with its content before rule nRule.
    CWorkingMemory::CSlotEdit ListToChange(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule);

    // Makes working memory hold the slot's content before rule nRule. What it
    // holds is the content before nFresh, so only the stores in between are
    // applied; a slot not yet in working memory is made whole.
    void Bring(std::uint32_t nKey, std::uint32_t nRule) {
        if (!m_written[nKey])
            return;  // what it holds is what every run gives it
        CSlot& slot = Live(nKey);
        if (slot.nFresh >= nRule && !slot.bPutBack)
            return;
        BringFrom(slot, nKey, nRule);
    }
    // Bring's work, for a slot that holds less than it should.
    void BringFrom(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule);

    // Makes the list put back for the slot hold its content before rule
    // nRule, and the stores the firing rule has made to it so far: values
    // the content lacks are inserted and those it does not hold removed, the
    // rest left as they are.
    void MendPutBack(CSlot& slot, std::uint32_t nKey, std::uint32_t nRule);

    // Makes every slot a rule stores hold what it holds before rule nRule
    // in a full run. The slots whose first store comes before the rule are
    // in working memory already (CreateBefore ran as the rule was reached);
    // the others are not made early.
    void BringAll(std::uint32_t nRule);

    // Puts into working memory, in the order a full run creates them, the
    // slots whose first store comes before pos; nRule is the rule about to fire.
    void CreateBefore(Pos pos, std::uint32_t nRule);

    void Fire(std::uint32_t nRule);

    // Puts the items in the slice at nAt (its room too small: at the array's
    // end, the old room counted as waste).
    template <class T>
    static void Place(std::vector<T>& pool, std::size_t& nWaste, std::uint32_t& nAt,
                      std::uint32_t& nCount, std::uint32_t& nRoom, const std::vector<T>& items);

    // Lays the arrays of reads and stores out anew, in firing order, when
    // more than half of them is waste.
    void Compact();

    // The readers of every slot, from every firing's reads: a record's first
    // run lists them once at its end rather than rule by rule.
    void ListReaders();

    // Moves the value's entry among the first places from oldFirst to
    // newFirst (kNoPos: none).
    static void MoveFirst(CSlot& slot, Pos oldFirst, Pos newFirst, const std::string* pValue);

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
    static void MarkInStart(CSlot& slot);

    // The place of the slot's first store (it has one).
    static Pos FirstStore(const CSlot& slot) {
        return slot.bMapped ? slot.stores.begin()->first : slot.firsts.front().pos;
    }

    void Forget(std::uint32_t nRule, std::uint32_t nAt, const CStore& store);

    // Puts the store in the slot's map of every store, its node one that
    // served before where there is one, in place of an allocation.
    void PutStore(CSlot& slot, Pos pos, EStore nStore, const std::string& strValue);

    void Learn(std::uint32_t nRule, std::uint32_t nAt, const CStore& store);

    CZenkorDoc* m_pDoc;
    CInterpreterView* m_pView;  // the view the record was made for, the first view in each run
    std::vector<CCluster*> m_clusters;
    std::vector<std::uint64_t> m_versions;  // of the clusters' maps the rules were listed from
    std::vector<CRuleAt> m_rules;
    std::vector<CFiring> m_firings;
    std::vector<std::uint32_t> m_reads;  // the firings' slices of reads
    std::vector<CStore> m_stores;        // and of stores
    std::size_t m_nReadWaste = 0;        // entries of the two in no slice
    std::size_t m_nStoreWaste = 0;
    bool m_bListed = false;  // the slots' readers are listed (after the first run)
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
    // By slot, whether a firing stores it (its nStores is not 0): read at
    // every read, apart from the slots themselves so that it stays in cache.
    std::vector<std::uint8_t> m_written;
    std::vector<CIndexEntry> m_index;     // open addressing, at most half full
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
    CContent m_wanted;                     // and of a slot being mended, when copied

    // During a run.
    CWorkingMemory* m_pMemory = nullptr;
    std::uint32_t m_nRule = 0;
    CCurrent m_current;
    CRuleBits m_scheduled;                              // rules still to fire in this run
    runrecord::CWaiting m_waiting;  // slots not yet in memory, by first store
};
