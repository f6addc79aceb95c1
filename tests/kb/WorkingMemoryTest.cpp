// Working memory's journal of changed slots: what a reader holding a mark is
// told, and when it is told to look at everything instead.
#include <gtest/gtest.h>

#include <functional>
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

// What working memory no longer holds is made again from its own room: a
// consultation of any length needs no more lists and values than its slots
// hold at their fullest.
TEST(WorkingMemoryReuse, ListsAndValuesNoLongerHeldAreReused) {
    struct CCase {
        const char* pszName;
        std::function<void(CWorkingMemory&)> step;
        std::vector<std::string> after;  // the slot's values after each step
    };
    const std::uint32_t nHash = CWorkingMemory::HashKey("a-x");
    const std::vector<CCase> cases = {
        {"slot replaced",
         [](CWorkingMemory& m) {
             m.SetValues("a-x", {"1", "2", "3"});
         },
         {"1", "2", "3"}},
        {"slot removed and made again",
         [](CWorkingMemory& m) {
             m.RemoveKey("a-x");
             m.SetValues("a-x", {"4", "5"});
         },
         {"4", "5"}},
        {"one value set", [nHash](CWorkingMemory& m) { m.SetValue("a-x", nHash, "6"); }, {"6"}},
        {"value removed and added",
         [](CWorkingMemory& m) {
             m.Edit("a-x").RemoveAt(0);
             m.Edit("a-x").Add("7");
         },
         {"7", "7", "7"}},
        {"list emptied and filled",
         [](CWorkingMemory& m) {
             CWorkingMemory::CSlotEdit edit = m.Edit("a-x");
             edit.RemoveAll();
             edit.Add("8");
             edit.Add("9");
         },
         {"8", "9"}},
        {"everything removed and made again",
         [](CWorkingMemory& m) {
             m.RemoveAll();
             m.SetValues("a-x", {"1", "2", "3"});
             m.SetValues("b-y", {"kept"});
         },
         {"1", "2", "3"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CWorkingMemory memory;
        memory.SetValues("a-x", {"1", "2", "3"});
        memory.SetValues("b-y", {"kept"});
        for (int n = 0; n < 10; ++n) c.step(memory);
        const std::size_t nObjects = memory.GetPoolCount();
        for (int n = 0; n < 1000; ++n) c.step(memory);
        EXPECT_EQ(memory.GetPoolCount(), nObjects);
        std::vector<std::string> values;
        const CValueList* pList = memory.FindList("a-x");
        ASSERT_NE(pList, nullptr);
        for (std::size_t n = 0; n < pList->GetSize(); ++n)
            values.push_back(pList->GetValue(n)->GetText());
        EXPECT_EQ(values, c.after);
        ASSERT_NE(memory.FindList("b-y"), nullptr);
        EXPECT_EQ(memory.FindList("b-y")->GetValue(0)->GetText(), "kept");
    }
}

// Clear releases everything, what was kept for reuse included: the slots made
// afterwards are made anew.
TEST(WorkingMemoryReuse, ClearReleasesWhatWasKeptForReuse) {
    CWorkingMemory memory;
    memory.SetValues("a-x", {"1", "2"});
    memory.RemoveKey("a-x");
    memory.Clear();
    EXPECT_EQ(memory.GetPoolCount(), 0u);
    memory.SetValues("a-x", {"3", "4"});
    ASSERT_NE(memory.FindList("a-x"), nullptr);
    EXPECT_EQ(memory.FindList("a-x")->GetSize(), 2u);
    EXPECT_EQ(memory.FindList("a-x")->GetValue(1)->GetText(), "4");
    EXPECT_EQ(memory.GetPoolCount(), 3u);
}

// Only the list the last removal took out goes back, under its own key, while
// the key is still absent; it comes back with its values and is told.
TEST(WorkingMemoryReuse, TheLastRemovedListAloneGoesBack) {
    struct CCase {
        const char* pszName;
        std::function<void(CWorkingMemory&)> between;
        const char* pszKey;
        bool bBack;
    };
    const std::vector<CCase> cases = {
        {"at once", nullptr, "a-x", true},
        {"another key", nullptr, "b-y", false},
        {"the key set again", [](CWorkingMemory& m) { m.SetValues("a-x", {"9"}); }, "a-x", false},
        {"another removal since", [](CWorkingMemory& m) { m.RemoveKey("b-y"); }, "a-x", false},
        {"everything removed", [](CWorkingMemory& m) { m.RemoveAll(); }, "a-x", false},
        {"cleared", [](CWorkingMemory& m) { m.Clear(); }, "a-x", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CWorkingMemory memory;
        memory.SetValues("a-x", {"1", "2"});
        memory.SetValues("b-y", {"kept"});
        ASSERT_TRUE(memory.RemoveKey("a-x"));
        if (c.between)
            c.between(memory);
        CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
        const std::string strKey = c.pszKey;
        EXPECT_EQ(memory.PutBackRemoved(strKey, CWorkingMemory::HashKey(strKey)), c.bBack);
        if (!c.bBack)
            continue;
        EXPECT_EQ(NotedSince(memory, mark), Keys{"a-x"});
        const CValueList* pList = memory.FindList("a-x");
        ASSERT_NE(pList, nullptr);
        ASSERT_EQ(pList->GetSize(), 2u);
        EXPECT_EQ(pList->GetValue(1)->GetText(), "2");
        // Once back, it is no longer kept aside.
        EXPECT_FALSE(memory.PutBackRemoved("a-x", CWorkingMemory::HashKey("a-x")));
    }
}

}  // namespace
