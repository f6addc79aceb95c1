// Working memory's journal of changed slots: what a reader holding a mark is
// told, and when it is told to look at everything instead.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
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

using Keys = std::set<std::string>;

TEST(WorkingMemoryJournal, EachWriteIsToldToTheReaderOnce) {
    CWorkingMemory memory;
    memory.SetValues("leaf-colour", {"green"});
    memory.SetValues("leaf-spots", {"few"});
    memory.SetValues("stem-state", {});
    const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    EXPECT_EQ(NotedSince(memory, mark), Keys{});

    memory.SetValues("leaf-colour", {"yellow"});  // replaced
    memory.RemoveKey("leaf-spots");
    memory.RemoveKey("absent-key");  // removes nothing: nothing to tell
    memory.SetValues("root-state", {"rotten"});
    memory.Edit("stem-state").Add("cracked");
    memory.Edit("stem-state").RemoveAll();
    EXPECT_EQ(NotedSince(memory, mark),
              (Keys{"leaf-colour", "leaf-spots", "root-state", "stem-state"}));
}

TEST(WorkingMemoryJournal, ReadersKeepTheirOwnPlaces) {
    CWorkingMemory memory;
    const CWorkingMemory::CJournalMark first = memory.GetJournalMark();
    memory.SetValues("a-x", {"1"});
    const CWorkingMemory::CJournalMark second = memory.GetJournalMark();
    // Noted again after the second mark: the second reader must see it too.
    memory.Edit("a-x").Add("3");
    memory.SetValues("b-y", {"2"});
    EXPECT_EQ(NotedSince(memory, first), (Keys{"a-x", "b-y"}));
    EXPECT_EQ(NotedSince(memory, second), (Keys{"a-x", "b-y"}));
    EXPECT_EQ(NotedSince(memory, memory.GetJournalMark()), Keys{});
}

TEST(WorkingMemoryJournal, AKeyChangedOverAndOverKeepsOneNote) {
    CWorkingMemory memory;
    memory.SetValues("a-x", {});
    memory.SetValues("b-y", {});
    const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    for (int n = 0; n < 100000; ++n) memory.Edit(n % 2 ? "a-x" : "b-y").Add("v");
    std::size_t nCalls = 0;
    ASSERT_TRUE(
        memory.ForEachChangeSince(mark, [&](std::string_view, std::uint32_t) { ++nCalls; }));
    EXPECT_EQ(nCalls, 2u);
}

TEST(WorkingMemoryJournal, AReaderLeftFarBehindIsToldToLookAtEverything) {
    CWorkingMemory memory;
    const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    for (int n = 0; n < 5000; ++n) {
        memory.SetValues("k-" + std::to_string(n), {"v"});
        memory.RemoveKey("k-" + std::to_string(n));
    }
    // The notes kept stay bounded, so the oldest ones are gone.
    EXPECT_EQ(NotedSince(memory, mark), std::nullopt);
    const CWorkingMemory::CJournalMark recent = memory.GetJournalMark();
    memory.SetValues("k-1", {"v"});
    EXPECT_EQ(NotedSince(memory, recent), Keys{"k-1"});
}

TEST(WorkingMemoryJournal, ANewLineageIsNeverTakenForTheOldOne) {
    // Cleared, emptied, another working memory (at the same address or not),
    // loaded from an archive: a mark from before is not honoured.
    auto pMemory = std::make_unique<CWorkingMemory>();
    pMemory->SetValues("a-x", {"1"});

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

    pMemory->SetValues("a-x", {"1"});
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

// Whether a slot's list can be changed by whoever holds it, past working memory.
template <class List>
concept EditableInPlace = requires(List& list, CValue* pValue) {
    list.Add(pValue);
}
|| requires(List& list) {
    list.RemoveAt(0);
}
|| requires(List& list) {
    list.RemoveAll();
}
|| requires(List& list) {
    list.m_values;
};
template <class Value>
concept TextEditable = requires(Value& value) {
    value.m_strValue = "";
}
|| requires(Value& value) {
    value.SetText("");
};
template <class Memory>
concept WritableAroundTheJournal = requires(Memory& memory, CObject* pObject) {
    memory.SetAt("k", pObject);
}
|| requires(Memory& memory) {
    memory["k"];
}
|| requires(Memory& memory) {
    memory.NoteChanged("k");
}
|| requires(Memory& memory) {
    memory.Find("k");
};

// Nothing outside working memory changes a list or a value, and its map is
// reached only through operations that tell the journal: the compiler says so.
static_assert(!EditableInPlace<CValueList>);
static_assert(!TextEditable<CValue>);
static_assert(!WritableAroundTheJournal<CWorkingMemory>);
static_assert(!std::is_convertible_v<CWorkingMemory*, CMapStringToOb*>);
static_assert(!std::is_convertible_v<CWorkingMemory*, CNameMap<CObject*>*>);
static_assert(std::is_same_v<decltype(std::declval<CValueList&>().GetValue(0)), const CValue*>);
static_assert(
    std::is_same_v<decltype(std::declval<CWorkingMemory&>().FindList("k")), const CValueList*>);

TEST(WorkingMemoryJournal, EveryOperationTellsTheJournal) {
    CWorkingMemory memory;
    memory.SetValues("a-x", {"1", "2"});
    memory.SetValues("b-y", {"3"});
    memory.SetValues("c-z", {});
    memory.SetValues("d-w", {"4"});
    const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
    memory.Edit("a-x").RemoveAt(0);
    memory.Replace("b-y").Add("5");
    EXPECT_FALSE(memory.Edit("absent-key"));  // nothing there: nothing to tell
    memory.RemoveKey("d-w");
    EXPECT_EQ(NotedSince(memory, mark), (Keys{"a-x", "b-y", "d-w"}));
    ASSERT_NE(memory.FindList("a-x"), nullptr);
    EXPECT_EQ(memory.FindList("a-x")->GetValue(0)->GetText(), "2");
    EXPECT_EQ(memory.FindList("b-y")->GetValue(0)->GetText(), "5");
}

}  // namespace
