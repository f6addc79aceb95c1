#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kb/MapStringToOb.h"
#include "kb/Object.h"

class CArchive;
class CValue;
class CValueList;

// The working memory of a consultation: slot key ("concept-property") -> CValueList.
// It owns every value list and value made through it. A list or value it no longer
// holds (a slot removed or replaced, a value removed) is kept for the next one it
// makes, so that a consultation of any length needs no more of them than its slots
// hold at their fullest; Clear (or the working memory's destruction) releases
// everything at once. A list or value read from it therefore holds only until the
// next change: keep its text, not the pointer.
//
// It is closed: readers see the slots, lists and values read-only, and every change
// goes through the operations below, each of which tells the journal of the slots that
// changed, so that a reader that looked at every slot once (a repeated run of an
// inference) need look again only at those.
class CWorkingMemory : private CMapStringToOb {
  public:
    using CAssoc = CNameMap<CObject*>::CAssoc;
    using const_iterator = CNameMap<CObject*>::const_iterator;

    CWorkingMemory();
    CWorkingMemory(const CWorkingMemory&) = delete;
    CWorkingMemory& operator=(const CWorkingMemory&) = delete;

    // Reading. An entry that holds no list counts as absent to every reader.
    using CNameMap<CObject*>::HashKey;
    using CNameMap<CObject*>::GetCount;
    using CNameMap<CObject*>::GetSize;
    using CNameMap<CObject*>::IsEmpty;
    using CNameMap<CObject*>::Contains;
    using CNameMap<CObject*>::GetVersion;
    using CNameMap<CObject*>::ForEachEntry;
    using CNameMap<CObject*>::GetStartPosition;
    const_iterator begin() const { return CMapStringToOb::begin(); }
    const_iterator end() const { return CMapStringToOb::end(); }
    // Iteration as the map's, each entry read-only.
    void GetNextAssoc(CMapPosition& pos, std::string& rKey, const CObject*& rValue) const;
    // The same into a typed pointer; an entry that is not a T yields null.
    template <class T>
    void GetNextAssoc(CMapPosition& pos, std::string& rKey, const T*& rValue) const {
        const CObject* pObject = nullptr;
        GetNextAssoc(pos, rKey, pObject);
        rValue = dynamic_cast<const T*>(pObject);
    }
    // The list under the key; null when the key is absent or holds no list.
    const CValueList* FindList(std::string_view key) const { return FindList(key, HashKey(key)); }
    // The same with the key's HashKey computed beforehand.
    const CValueList* FindList(std::string_view key, std::uint32_t nKeyHash) const;

    std::size_t GetPoolCount() const { return m_pool.GetCount(); }

    // Removes every slot and releases every value list and value made here.
    void Clear();

    // Changes, each told to the journal.

    // One slot's list changed in place. Made only by Edit and Replace, which tell
    // the journal before any change; use it at once and let it go.
    class CSlotEdit {
      public:
        CSlotEdit() = default;  // an empty edit
        CSlotEdit(CSlotEdit&&) = default;
        CSlotEdit& operator=(CSlotEdit&&) = default;
        CSlotEdit(const CSlotEdit&) = delete;
        CSlotEdit& operator=(const CSlotEdit&) = delete;

        explicit operator bool() const { return m_pList != nullptr; }
        // The list as it stands; only for an edit that is not empty.
        const CValueList& List() const { return *m_pList; }
        void Add(std::string strValue);
        // Before the value at n (n at most the size).
        void InsertAt(std::size_t n, std::string strValue);
        void RemoveAt(std::size_t n);
        void RemoveAll();

      private:
        friend class CWorkingMemory;
        CSlotEdit(CWorkingMemory& memory, CValueList* pList) : m_pMemory(&memory), m_pList(pList) {}

        CWorkingMemory* m_pMemory = nullptr;
        CValueList* m_pList = nullptr;
    };
    // The slot's list to change in place; an empty edit (false) when the key is
    // absent or holds no list.
    CSlotEdit Edit(std::string_view key, std::uint32_t nKeyHash);
    CSlotEdit Edit(std::string_view key) { return Edit(key, HashKey(key)); }
    // A new empty list under the key, in the key's place when it is there already.
    CSlotEdit Replace(std::string_view key, std::uint32_t nKeyHash);
    CSlotEdit Replace(std::string_view key) { return Replace(key, HashKey(key)); }
    // Adds the value at the end of the slot's list, or makes the slot a list of the
    // value when absent; with bUnlessHeld, a list that holds the value already stays
    // as it is (and nothing is told).
    void AppendValue(std::string_view key, std::uint32_t nKeyHash, std::string_view strValue,
                     bool bUnlessHeld);
    // The slot holds exactly these values from now on (the list is made whole before
    // it goes in).
    void SetValues(std::string_view key, const std::vector<std::string>& values);
    void SetValues(std::string_view key, std::uint32_t nKeyHash,
                   const std::vector<std::string_view>& values);
    void SetValues(std::string_view key, std::uint32_t nKeyHash, std::vector<std::string>&& values);
    // The slot holds this one value from now on.
    void SetValue(std::string_view key, std::uint32_t nKeyHash, std::string_view strValue);
    bool RemoveKey(std::string_view key);
    // Puts the list the last RemoveKey took out back under its key, with the
    // values it held then, and returns true; false, with nothing changed, when
    // that was another key, the key is there again, or the list has been let go
    // (by a later removal, RemoveAll or Clear). A refresh that removes a slot
    // and then makes it again mostly as it was changes only what differs.
    bool PutBackRemoved(std::string_view key, std::uint32_t nKeyHash);
    void RemoveAll();
    // Loading replaces what the journal knew: every reader looks at everything next.
    void Serialize(CArchive& ar);
    void Serialize(CArchive& ar, const CRuntimeClass* pValueClass);

    // Moves at every change the journal is told of (each note, even one it
    // need not keep, and each new lineage), so that a reader may keep what it
    // read of any slot while it stays, and the map's version, the same.
    std::uint64_t GetChangeCount() const { return m_nChanges; }

    // A reader's place in the journal. The journal's identity is unique in the process
    // for every lineage of states (a new working memory, and each one cleared or loaded,
    // starts a new one), so a mark never matches another working memory, even one made
    // at the same address.
    struct CJournalMark {
        std::uint64_t nJournal = 0;  // 0: no place
        std::uint64_t nSeq = 0;      // the first note the reader has not seen
    };
    // Where the journal stands now: changes from here on are new to the holder.
    CJournalMark GetJournalMark();
    // Calls f(key, hash) for every slot noted since the mark (a key may come more than
    // once), and returns true; or, without a call, returns false when the journal cannot
    // tell: the mark is of another lineage, or its notes were dropped (the journal keeps
    // a bounded number, and drops them all when room runs out).
    template <class F>
    bool ForEachChangeSince(const CJournalMark& mark, F&& f) const {
        if (mark.nJournal != m_nJournal || mark.nSeq < m_nFloor || mark.nSeq > m_nNextSeq ||
            GetVersion() != m_nMapVersion)
            return false;
        const std::size_t nMask = m_ring.size() - 1;
        for (std::uint64_t nSeq = mark.nSeq; nSeq < m_nNextSeq; ++nSeq) {
            const CNote& note = m_ring[static_cast<std::size_t>(nSeq) & nMask];
            f(std::string_view(note.strKey), note.nHash);
        }
        return true;
    }

  private:
    struct CNote {
        std::uint32_t nHash = 0;
        std::string strKey;
    };

    CValue* MakeValue(std::string strValue);
    CValueList* MakeList();
    // Keeps a list or value no longer held for reuse (anything else, or one
    // the pool does not own, stays where it is).
    void Drop(CObject* pObject) noexcept;
    void DropValue(const CValue* pValue) noexcept;
    // Lets the list kept for PutBackRemoved go as any other.
    void LetRemovedGo() noexcept;
    // Puts the list under the key, noted.
    void Put(std::string_view key, std::uint32_t nKeyHash, CObject* pObject);
    void Restart();
    void Note(std::string_view key, std::uint32_t nKeyHash) noexcept;
    void Append(std::string_view key, std::uint32_t nKeyHash);
    void Grow(std::size_t nRing);

    CObjectPool m_pool;
    // Lists (empty) and values no longer held, all of them the pool's.
    std::vector<CValueList*> m_freeLists;
    std::vector<CValue*> m_freeValues;
    // The list the last RemoveKey took out, whole, for PutBackRemoved (null:
    // none); at most one is kept so.
    CValueList* m_pRemoved = nullptr;
    std::string m_strRemovedKey;
    // The notes with seq in [m_nFloor, m_nNextSeq), the note seq at m_ring[seq & mask];
    // the ring's size is a power of two and at least max(256, twice the slot count).
    std::vector<CNote> m_ring;
    // Open addressing over the notes made since m_nFresh (seq + 1 each, 0 empty; one
    // older is as good as empty): a key noted there already is not noted again, since
    // every reader will see it. Twice the ring's size, at most half full.
    std::vector<std::uint64_t> m_recent;
    std::uint64_t m_nJournal = 0;
    std::uint64_t m_nFloor = 0;
    std::uint64_t m_nNextSeq = 0;
    std::uint64_t m_nFresh = 0;  // no reader's mark is past this
    std::uint64_t m_nMapVersion = 0;
    std::uint64_t m_nChanges = 0;
};
