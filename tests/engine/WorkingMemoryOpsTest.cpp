/*
 * Checks the free functions that read and change working-memory slots through a document, together
 * with the journal those changes are written to. Most tests fill slots with the fixture's SetSlot,
 * call one operation and read the result back with Slot, which tells an absent slot ("<absent>")
 * from one that is present but empty. That difference runs through the file, because defaults and
 * removal both depend on it. The last test replaces the slot comparison with the set of keys the
 * journal reports after a mark.
 */
#include "engine/WorkingMemoryOps.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "kb/StringList.h"
#include "kb/WorkingMemory.h"

namespace {

using Values = std::vector<std::string>;

class WorkingMemoryOpsTest : public CEngineTest {
  protected:
    // GetValues adds to the list it is handed, so `already` seeds that list and lets a test see
    // that earlier entries survive in front.
    Values Get(const std::string& c, const std::string& p, Values already = {}) {
        CStringList list;
        for (auto& v : already) list.AddTail(v);
        GetValues(m_doc, c, p, list);
        return Values(list.begin(), list.end());
    }
};

// An empty slot counts as an answer: once plant-weight exists without values, its default "10" is
// no longer offered. An unknown concept gives an empty result, not a failure.
TEST_F(WorkingMemoryOpsTest, GetValuesFallsBackToTheDefaultOnlyForAnAbsentSlot) {
    EXPECT_EQ(Get("plant", "weight"), Values{"10"});
    EXPECT_EQ(Slot("plant", "weight"), Values{"<absent>"});  // nothing written
    SetSlot("plant", "weight", {});
    EXPECT_EQ(Get("plant", "weight"), Values{});
    EXPECT_EQ(Get("plant", "age"), Values{});  // no default
    EXPECT_EQ(Get("nosuch", "thing"), Values{});
}

TEST_F(WorkingMemoryOpsTest, GetValuesAppendsInSlotOrder) {
    SetSlot("leaf", "symptom", {"a", "b"});
    EXPECT_EQ(Get("leaf", "symptom", {"x"}), (Values{"x", "a", "b"}));
}

// An unknown concept and an unknown property both come back as an empty text, so a caller cannot
// tell the two apart from the result.
TEST_F(WorkingMemoryOpsTest, GetDefaultValue) {
    EXPECT_EQ(GetDefaultValue(m_doc, "plant", "kind"), "faba");
    EXPECT_EQ(GetDefaultValue(m_doc, "plant", "nosuch"), "");
    EXPECT_EQ(GetDefaultValue(m_doc, "nosuch", "kind"), "");
}

// The property's type decides. The multi-value symptom keeps both equal "wilt" entries, so repeats
// are not filtered here, while age ends with the single "3" however often it is assigned.
TEST_F(WorkingMemoryOpsTest, AssignAppendsForMultiValueAndReplacesOtherwise) {
    AssignValue(m_doc, "leaf", "symptom", "wilt");
    AssignValue(m_doc, "leaf", "symptom", "wilt");
    EXPECT_EQ(Slot("leaf", "symptom"), (Values{"wilt", "wilt"}));
    AssignValue(m_doc, "plant", "age", "3");
    AssignValue(m_doc, "plant", "age", "3");
    EXPECT_EQ(Slot("plant", "age"), Values{"3"});
    AssignValue(m_doc, "ghost", "x", "1");  // undefined: single-valued
    AssignValue(m_doc, "ghost", "x", "2");
    EXPECT_EQ(Slot("ghost", "x"), Values{"2"});
}

// Lookups have a side effect on the document: they set m_pCurConcept and m_pCurProperty, which
// later code may read. A lookup that fails must leave the cursor it could not resolve where it
// was.
TEST_F(WorkingMemoryOpsTest, LookupsMoveTheCursorsOnlyWhenFound) {
    AssignValue(m_doc, "plant", "age", "3");
    CConcept* pPlant = m_doc.m_pCurConcept;
    CProperty* pAge = m_doc.m_pCurProperty;
    EXPECT_EQ(pPlant->m_strCaption, "Plant");
    EXPECT_EQ(pAge->m_strName, "age");
    GetDefaultValue(m_doc, "nosuch", "age");
    EXPECT_EQ(m_doc.m_pCurConcept, pPlant);
    GetDefaultValue(m_doc, "leaf", "nosuch");  // concept found, property not
    EXPECT_EQ(m_doc.m_pCurConcept->m_strCaption, "Leaf");
    // The cursors move independently. Leaf is current now while the property is still the age
    // found under Plant, so the pair need not belong together after a half-successful lookup.
    EXPECT_EQ(m_doc.m_pCurProperty, pAge);
}

// One call takes out one value, the last equal one: x, y, x becomes x, y, where a scan from the
// front would leave y, x. A value that is not held changes nothing.
TEST_F(WorkingMemoryOpsTest, RemoveValueScansFromTheEnd) {
    SetSlot("leaf", "symptom", {"x", "y", "x"});
    RemoveValue(m_doc, "leaf", "symptom", "x");
    EXPECT_EQ(Slot("leaf", "symptom"), (Values{"x", "y"}));
    RemoveValue(m_doc, "leaf", "symptom", "z");
    EXPECT_EQ(Slot("leaf", "symptom"), (Values{"x", "y"}));
    SetSlot("plant", "age", {"3"});
    RemoveValue(m_doc, "plant", "age", "3");
    EXPECT_EQ(Slot("plant", "age"), Values{});  // present but empty
    // On a slot that is already empty the value asked for no longer matters: the slot itself goes.
    // Taking the last value and dropping the slot are therefore two separate calls.
    RemoveValue(m_doc, "plant", "age", "anything");
    EXPECT_EQ(Slot("plant", "age"), Values{"<absent>"});
    RemoveValue(m_doc, "plant", "age", "anything");  // absent: nothing
}

TEST_F(WorkingMemoryOpsTest, RemoveValuesDropsTheSlot) {
    SetSlot("leaf", "symptom", {"x"});
    RemoveValues(m_doc, "leaf", "symptom");
    EXPECT_EQ(Slot("leaf", "symptom"), Values{"<absent>"});
    // The slot is gone by now, so this repeat has to return quietly.
    RemoveValues(m_doc, "leaf", "symptom");
}

// Concept and property are joined by a dash, so the text sought here is "-Treat". It sits at
// position 1 in "a-Treated_By", which matches, and at position 0 in "-Treated_By", which does not.
// Matching slots are emptied but stay present, unlike with RemoveValues.
TEST_F(WorkingMemoryOpsTest, RemoveValuesMatchingIsASubstringTestAfterTheFirstCharacter) {
    SetSlot("a", "Treated_By", {"1"});
    SetSlot("b", "Treat_Disorder", {"2"});
    SetSlot("c", "Treat", {"3"});
    SetSlot("", "Treated_By", {"4"});  // key "-Treated_By": the match is at position 0
    SetSlot("d", "Other", {"5"});
    RemoveValuesMatching(m_doc, "", "Treat");
    EXPECT_EQ(Slot("a", "Treated_By"), Values{});
    EXPECT_EQ(Slot("b", "Treat_Disorder"), Values{});
    EXPECT_EQ(Slot("c", "Treat"), Values{});
    EXPECT_EQ(Slot("", "Treated_By"), Values{"4"});
    EXPECT_EQ(Slot("d", "Other"), Values{"5"});
}

// A key is the plain joined text, so "a-b" with "c" and "a" with "b-c" both give "a-b-c" and name
// the same slot.
TEST_F(WorkingMemoryOpsTest, SlotKeysAreCaseSensitiveAndShareTheDash) {
    AssignValue(m_doc, "Leaf", "x", "1");
    AssignValue(m_doc, "leaf", "x", "2");
    EXPECT_EQ(Slot("Leaf", "x"), Values{"1"});
    AssignValue(m_doc, "a-b", "c", "3");
    EXPECT_EQ(Slot("a", "b-c"), Values{"3"});
}

TEST_F(WorkingMemoryOpsTest, ClearAndMissingWorkingMemory) {
    SetSlot("leaf", "symptom", {"x"});
    ClearWorkingMemory(m_doc);
    EXPECT_TRUE(m_doc.m_pWorkingMemory->IsEmpty());
    m_doc.m_pWorkingMemory.reset();  // nothing installed: reads see nothing, changes are dropped
    AssignValue(m_doc, "plant", "age", "1");
    RemoveValue(m_doc, "plant", "age", "1");
    RemoveValues(m_doc, "plant", "age");
    RemoveValuesMatching(m_doc, "plant", "age");
    ClearWorkingMemory(m_doc);
    // The default belongs to the knowledge base, so it is still found with no working memory
    // installed.
    EXPECT_EQ(Get("plant", "weight"), Values{"10"});
}

// Every operation tells working memory's journal the slots it changed, and
// only those, so that a repeated run can trust it.
TEST_F(WorkingMemoryOpsTest, EveryOperationTellsTheJournalWhatItChanged) {
    using Keys = std::set<std::string>;
    // The expected keys form a set, so a slot noted twice during one change counts once.
    struct Case {
        const char* pszWhat;
        std::function<void(CZenkorDoc&)> change;
        Keys noted;
    };
    // Removing from the empty leaf-spots is noted because the slot itself disappears, whereas
    // removing an absent slot or a value that is not held leaves nothing to note.
    const std::vector<Case> cases = {
        {"append",
         [](CZenkorDoc& d) { AssignValue(d, "leaf", "symptom", "wilt"); },
         {"leaf-symptom"}},
        {"replace", [](CZenkorDoc& d) { AssignValue(d, "plant", "note", "x"); }, {"plant-note"}},
        {"new slot", [](CZenkorDoc& d) { AssignValue(d, "plant", "age", "3"); }, {"plant-age"}},
        {"held already",
         [](CZenkorDoc& d) {
             // The slot already holds "spots", and Skip leaves it alone where AssignValue would
             // append a repeat.
             StoreValue(d, "leaf", "symptom", "Multi-Value", "spots", EMultiValueRepeat::Skip);
         },
         {}},
        {"remove slot", [](CZenkorDoc& d) { RemoveValues(d, "plant", "note"); }, {"plant-note"}},
        {"remove absent slot", [](CZenkorDoc& d) { RemoveValues(d, "plant", "age"); }, {}},
        {"remove a value",
         [](CZenkorDoc& d) { RemoveValue(d, "leaf", "symptom", "spots"); },
         {"leaf-symptom"}},
        {"remove from an empty slot",
         [](CZenkorDoc& d) { RemoveValue(d, "leaf", "spots", "x"); },
         {"leaf-spots"}},
        {"empty matching",
         [](CZenkorDoc& d) { RemoveValuesMatching(d, "", "note"); },
         {"plant-note"}},
        {"remove the first equal",
         [](CZenkorDoc& d) { RemoveFirstValueAt(d, "leaf-symptom", "spots"); },
         {"leaf-symptom"}},
        {"no equal value", [](CZenkorDoc& d) { RemoveFirstValueAt(d, "leaf-symptom", "x"); }, {}},
    };
    for (const Case& c : cases) {
        m_doc.NewWorkingMemory();
        SetSlot("leaf", "symptom", {"spots", "spots"});
        SetSlot("leaf", "spots", {});
        SetSlot("plant", "note", {"old"});
        CWorkingMemory& memory = *m_doc.m_pWorkingMemory;
        // Taken after the slots are seeded, so that their own entries do not show up among the
        // changes.
        const CWorkingMemory::CJournalMark mark = memory.GetJournalMark();
        c.change(m_doc);
        Keys noted;
        // A failed call ends the test here, since an empty set would otherwise look right for the
        // cases that expect no change.
        ASSERT_TRUE(memory.ForEachChangeSince(mark, [&](std::string_view strKey, std::uint32_t) {
            // The key arrives as a view, so it is copied into a string of its own before the set
            // keeps it.
            noted.emplace(strKey);
        })) << c.pszWhat;
        EXPECT_EQ(noted, c.noted) << c.pszWhat;
    }
}

}  // namespace
