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
// It is a name map, and it owns every value list and value made through it: make them
// with MakeValueList / MakeValue and put them into the map or into a list; never delete
// them. A value or list that is dropped from the map stays allocated until Clear (or the
// working memory's destruction) releases everything at once, so a stale pointer never
// dangles within one consultation and nothing is released twice.
//
// It keeps a journal of the slots that changed, so that a reader that looked at every
// slot once (a repeated run of an inference) need look again only at those. The contract:
// a slot is changed through this class's SetAt, operator[], RemoveKey, RemoveAll, Clear
// or Serialize (each noted by itself), or, when a list already in the map is changed in
// place (a value added, removed or its text changed), the change is told with
// NoteChanged(key). A key added, replaced or removed through the base map's interface
// is not noted, but is seen (the map's version moves) and makes every reader look at
// everything once; an unnoted change inside a list goes unseen.
class CWorkingMemory : public CMapStringToOb {
  public:
    CWorkingMemory();
    CWorkingMemory(const CWorkingMemory&) = delete;
    CWorkingMemory& operator=(const CWorkingMemory&) = delete;

    CValueList* MakeValueList();
    CValue* MakeValue(std::string strValue);

    // Removes every slot and releases every value list and value made here.
    void Clear();

    // The list under the key, its HashKey computed beforehand; null when the key
    // is absent or holds no list (every reader takes such an entry as absent).
    CValueList* FindList(std::string_view key, std::uint32_t nKeyHash) const;

    std::size_t GetPoolCount() const { return m_pool.GetCount(); }

    // The map's writes, each noted.
    void SetAt(std::string&& key, CObject* pValue);
    void SetAt(std::string_view key, CObject* pValue);
    void SetAt(const std::string& key, CObject* pValue) { SetAt(std::string_view(key), pValue); }
    void SetAt(const char* pszKey, CObject* pValue) { SetAt(std::string_view(pszKey), pValue); }
    CObject*& operator[](std::string_view key);
    bool RemoveKey(std::string_view key);
    void RemoveAll();
    // Loading replaces what the journal knew: every reader looks at everything next.
    void Serialize(CArchive& ar) override;
    void Serialize(CArchive& ar, const CRuntimeClass* pValueClass);

    // Tells the journal that the slot under the key changed inside its list.
    void NoteChanged(std::string_view key) { NoteChanged(key, HashKey(key)); }
    // The same with the key's HashKey computed beforehand.
    void NoteChanged(std::string_view key, std::uint32_t nKeyHash);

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
    // tell: the mark is of another lineage, its notes were dropped (the journal keeps a
    // bounded number), or the map was changed around the journal.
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

    void Restart();
    void Note(std::string_view key, std::uint32_t nKeyHash) noexcept;
    void Append(std::string_view key, std::uint32_t nKeyHash);
    void Grow(std::size_t nRing);

    CObjectPool m_pool;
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
