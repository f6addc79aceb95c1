// Working memory's journal of changed slots: what a reader holding a mark is
// told, and when it is told to look at everything instead.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kb/Archive.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WorkingMemory.h"

namespace {

// The keys noted since the mark, each once; nothing when the journal cannot tell.
std::optional<std::set<std::string>> NotedSince(const CWorkingMemory& memory,
                                                const CWorkingMemory::CJournalMark& mark) {
    std::set<std::string> keys;
    bool bTold = memory.ForEachChangeSince(mark, [&](std::string_view strKey, std::uint32_t nHash) {
        EXPECT_EQ(nHash, CWorkingMemory::HashKey(strKey));
        keys.insert(std::string(strKey));
    });
    if (!bTold)
        return std::nullopt;
    return keys;
}

CValueList* Slot(CWorkingMemory& memory, std::initializer_list<const char*> values) {
    CValueList* pList = memory.MakeValueList();
    for (const char* pszValue : values) pList->m_values.Add(memory.MakeValue(pszValue));
    return pList;
}

using Keys = std::set<std::string>;

TEST(WorkingMemoryJournal, EachWriteIsToldToTheReaderOnce) {
    CWorkingMemory memory;
    memory.SetAt("leaf-colour", Slot(memory, {"green"}));
    memory.SetAt("leaf-spots", Slot(memory, {"few"}));
    memory.SetAt("stem-state", Slot(memory, {}));
    const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    EXPECT_EQ(NotedSince(memory, mark), Keys{});

    memory.SetAt(std::string("leaf-colour"), Slot(memory, {"yellow"}));  // replaced
    memory.RemoveKey("leaf-spots");
    memory.RemoveKey("absent-key");  // removes nothing: nothing to tell
    memory["root-state"] = Slot(memory, {"rotten"});
    memory.NoteChanged("stem-state");
    memory.NoteChanged("stem-state");
    EXPECT_EQ(NotedSince(memory, mark),
              (Keys{"leaf-colour", "leaf-spots", "root-state", "stem-state"}));
}

TEST(WorkingMemoryJournal, ReadersKeepTheirOwnPlaces) {
    CWorkingMemory memory;
    const CWorkingMemory::CJournalMark first = memory.GetJournalMark();
    memory.SetAt("a-x", Slot(memory, {"1"}));
    const CWorkingMemory::CJournalMark second = memory.GetJournalMark();
    // Noted again after the second mark: the second reader must see it too.
    memory.NoteChanged("a-x");
    memory.SetAt("b-y", Slot(memory, {"2"}));
    EXPECT_EQ(NotedSince(memory, first), (Keys{"a-x", "b-y"}));
    EXPECT_EQ(NotedSince(memory, second), (Keys{"a-x", "b-y"}));
    EXPECT_EQ(NotedSince(memory, memory.GetJournalMark()), Keys{});
}

TEST(WorkingMemoryJournal, AKeyChangedOverAndOverKeepsOneNote) {
    CWorkingMemory memory;
    memory.SetAt("a-x", Slot(memory, {}));
    memory.SetAt("b-y", Slot(memory, {}));
    const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    for (int n = 0; n < 100000; ++n) memory.NoteChanged(n % 2 ? "a-x" : "b-y");
    std::size_t nCalls = 0;
    ASSERT_TRUE(
        memory.ForEachChangeSince(mark, [&](std::string_view, std::uint32_t) { ++nCalls; }));
    EXPECT_EQ(nCalls, 2u);
}

TEST(WorkingMemoryJournal, AReaderLeftFarBehindIsToldToLookAtEverything) {
    CWorkingMemory memory;
    const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    for (int n = 0; n < 5000; ++n) {
        memory.SetAt("k-" + std::to_string(n), Slot(memory, {"v"}));
        memory.RemoveKey("k-" + std::to_string(n));
    }
    // The notes kept stay bounded, so the oldest ones are gone.
    EXPECT_EQ(NotedSince(memory, mark), std::nullopt);
    const CWorkingMemory::CJournalMark recent = memory.GetJournalMark();
    memory.SetAt("k-1", Slot(memory, {"v"}));
    EXPECT_EQ(NotedSince(memory, recent), Keys{"k-1"});
}

TEST(WorkingMemoryJournal, ANewLineageIsNeverTakenForTheOldOne) {
    // Cleared, emptied, another working memory (at the same address or not),
    // loaded from an archive: a mark from before is not honoured.
    auto pMemory = std::make_unique<CWorkingMemory>();
    pMemory->SetAt("a-x", Slot(*pMemory, {"1"}));

    CWorkingMemory::CJournalMark mark = pMemory->GetJournalMark();
    pMemory->Clear();
    EXPECT_EQ(NotedSince(*pMemory, mark), std::nullopt);

    mark = pMemory->GetJournalMark();
    pMemory->RemoveAll();
    EXPECT_EQ(NotedSince(*pMemory, mark), std::nullopt);

    mark = pMemory->GetJournalMark();
    pMemory.reset();
    pMemory = std::make_unique<CWorkingMemory>();
    EXPECT_EQ(NotedSince(*pMemory, mark), std::nullopt);

    pMemory->SetAt("a-x", Slot(*pMemory, {"1"}));
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        pMemory->Serialize(ar);
    }
    mark = pMemory->GetJournalMark();
    CObjectPool pool;
    CArchive ar(bytes, pool);
    pMemory->Serialize(ar);
    EXPECT_EQ(NotedSince(*pMemory, mark), std::nullopt);
    ASSERT_EQ(pMemory->GetCount(), 1u);
}

TEST(WorkingMemoryJournal, AChangeAroundTheJournalIsSeen) {
    CWorkingMemory memory;
    memory.SetAt("a-x", Slot(memory, {"1"}));
    CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    // Through the base map's interface the write is not noted, but the map's
    // version tells that something changed.
    static_cast<CMapStringToOb&>(memory).SetAt("b-y", Slot(memory, {"2"}));
    memory.NoteChanged("a-x");
    EXPECT_EQ(NotedSince(memory, mark), std::nullopt);
    // A new mark starts the journal afresh, and it is trusted again.
    mark = memory.GetJournalMark();
    memory.RemoveKey("b-y");
    EXPECT_EQ(NotedSince(memory, mark), Keys{"b-y"});
}

}  // namespace
