/*
 * Checks the exact text that a rule condition is turned into before it is evaluated: references
 * replaced by slot values, date literals and "now" by day numbers, calls such as month() by their
 * result. The table covers translations that need no question to the user, each on a fresh working
 * memory. The remaining tests look at what a translation leaves behind besides its text, such as a
 * default written into a slot, a prompt or a moved cursor. Expected texts depend on the fixture's
 * property definitions and its fixed current day.
 */
#include "engine/Translation.h"

#include "EngineFixture.h"

namespace {

using Values = std::vector<std::string>;

// An empty value list still makes a slot that is present: "@plant.age>1" then becomes ">1", with
// no default taken and nobody asked.
struct CSlotSetup {
    const char* strConcept;
    const char* strProperty;
    Values values;
};

// The expected text is compared byte for byte. For a property with several values the whole clause
// is decided during translation and replaced by "1==1" or "1>1", which the evaluator reads as 1
// and 0. Dates count days from 1/1/1965 as 0, and two-digit years split between 49 and 50:
// "#1/1/49#" is in 2049 and gives 30681, "#1/1/50#" is in 1950 and gives -5479, hence the double
// minus in that row.
struct CTranslationCase {
    const char* strName;
    std::vector<CSlotSetup> slots;
    const char* strCondition;
    const char* strExpected;
};

// Today is 18/12/2026, day 22631.
const CTranslationCase kCases[] = {
    {"real value unquoted", {{"plant", "age", {"45"}}}, "@plant.age>30", "45>30"},
    {"nominal value quoted",
     {{"plant", "stage", {"flowering"}}},
     "@plant.stage==\"flowering\"",
     "\"flowering\"==\"flowering\""},
    {"first value only", {{"plant", "age", {"1", "2"}}}, "@plant.age==1", "1==1"},
    {"token twice", {{"plant", "age", {"7"}}}, "@plant.age>1&&@plant.age<9", "7>1&&7<9"},
    {"multi member ==", {{"leaf", "symptom", {"a", "b"}}}, "@leaf.symptom==\"b\"", "1==1"},
    {"multi member !=", {{"leaf", "symptom", {"a", "b"}}}, "@leaf.symptom!=\"b\"", "1>1"},
    {"multi non-member ==", {{"leaf", "symptom", {"a", "b"}}}, "@leaf.symptom==\"c\"", "1>1"},
    {"multi non-member !=", {{"leaf", "symptom", {"a", "b"}}}, "@leaf.symptom!=\"c\"", "1==1"},
    {"multi clauses",
     {{"leaf", "symptom", {"a"}}},
     "@leaf.symptom==\"a\"||@leaf.symptom==\"z\"",
     "1==1||1>1"},
    {"membership is case-sensitive",
     {{"leaf", "symptom", {"Wilt"}}},
     "@leaf.symptom==\"wilt\"",
     "1>1"},
    {"multi without quotes ends", {{"leaf", "symptom", {"a"}}}, "@leaf.symptom==a", "1>1==a"},
    {"multi without closing quote ends",
     {{"leaf", "symptom", {"a"}}},
     "@leaf.symptom==\"a",
     "1==1"},
    {"quoted texts lower-cased",
     {{"plant", "stage", {"FLOWERING"}}},
     "@plant.stage==\"Flowering\"",
     "\"flowering\"==\"flowering\""},
    {"blanks go outside quotes",
     {{"plant", "stage", {"x"}}},
     " @plant.stage ==\r\n \"a b\" ",
     "\"x\"==\"a b\""},
    {"tabs stay", {}, "1\t==1", "1\t==1"},
    {"present but empty", {{"plant", "age", {}}}, "@plant.age>1", ">1"},
    {"value holding its own token",
     {{"plant", "note", {"@plant.note"}}},
     "@plant.note==\"x\"",
     "\"@plant.note\"==\"x\""},
    // A "$" in a value is read again when the markers are resolved; it still ends.
    {"value holding a marker",
     {{"plant", "stage", {"$plant.stage"}}},
     "@plant.stage==\"x\"",
     "\"\"\"==\"x\""},
    {"undefined property, slot present",
     {{"ghost", "p", {"v"}}},
     "@ghost.p==\"v\"",
     "\"v\"==\"v\""},
    {"now", {}, "NOW==Now", "22631==22631"},
    {"month of now plus 30", {}, "month(now+30)", "1"},
    {"year and day with offsets", {}, "year(#31/12/2024#+1)*100+day(#31/1/2024#+1)", "2025*100+1"},
    {"identical calls", {}, "day(#5/3/2020#)==day(#5/3/2020#)", "5==5"},
    {"day inside a longer word", {}, "today(#5/3/2020#)", "to5"},
    {"literal epoch", {}, "#1/1/1965#", "0"},
    {"literal quoted", {}, "\"#1/1/1965#\"==#1/1/1965#", "0==0"},
    {"literal rollover", {}, "#31/2/2002#", "13575"},
    {"literal parts are expressions", {}, "#(1+2)/(1+1)/(2000+2)#", "13547"},
    {"two-digit years", {}, "#1/1/49#-#1/1/50#", "30681--5479"},
    {"leap day", {}, "#29/2/20#", "20147"},
    {"@ without dot", {}, "@plant", "@plant"},
    {"# without partner", {}, "1==1#", "1==1#"},
    {"function without ) or literal", {}, "month(1", "0"},
    {"literal without slashes", {}, "#5#", "12756"},
};

class TranslationTest : public CEngineTest {};

TEST_F(TranslationTest, Table) {
    for (const auto& c : kCases) {
        // Without a new working memory, slots set for one row would still be present in the next.
        m_doc.NewWorkingMemory();
        for (const auto& slot : c.slots) SetSlot(slot.strConcept, slot.strProperty, slot.values);
        EXPECT_EQ(TranslateCondition(m_rule, c.strCondition), c.strExpected) << c.strName;
    }
    // Checked once for the whole table, so a row whose reference has to be asked for does not
    // belong there.
    EXPECT_TRUE(m_listPrompts.empty());
}

TEST_F(TranslationTest, DefaultIsSubstitutedUnquotedAndWrittenBack) {
    // The order of these calls matters: the first finds no slot and writes the default into it,
    // which changes what the second one produces.
    EXPECT_EQ(TranslateCondition(m_rule, "@plant.kind==\"faba\""), "faba==\"faba\"");
    EXPECT_EQ(Slot("plant", "kind"), Values{"faba"});
    // The next rule finds the slot present and quotes it.
    EXPECT_EQ(TranslateCondition(m_rule, "@plant.kind==\"faba\""), "\"faba\"==\"faba\"");
    EXPECT_EQ(TranslateCondition(m_rule, "@plant.weight>5"), "10>5");
    EXPECT_EQ(Slot("plant", "weight"), Values{"10"});
}

TEST_F(TranslationTest, AbsentWithoutDefaultBecomesAMarkerThenDecided) {
    // Nobody answers: the marker clause is asked (a cancel) and left empty.
    EXPECT_EQ(TranslateCondition(m_rule, "@plant.stage==\"seedling\""), "\"\"==\"seedling\"");
    // One undecided clause leads to one prompt, and after the cancel no answer has been stored in
    // the slot.
    ASSERT_EQ(m_listPrompts.size(), 1u);
    EXPECT_EQ(Slot("plant", "stage"), Values{"<absent>"});
}

TEST_F(TranslationTest, ApplyDateRulesOnItsOwn) {
    // The difference is left for the evaluator: 22631-22614 is the 17 days from 1 to 18 December.
    EXPECT_EQ(ApplyDateRules(m_rule, "NOW-#1/12/2026#"), "22631-22614");
    // Parts out of range roll over instead of being rejected: day 0 of March is the last of
    // February, month 13 is January of the next year, and the day before the epoch is -1.
    EXPECT_EQ(DayNumberOfLiteral(m_rule, "#0/3/2024#"), DayNumberOfLiteral(m_rule, "#29/2/2024#"));
    EXPECT_EQ(DayNumberOfLiteral(m_rule, "#1/13/2024#"), DayNumberOfLiteral(m_rule, "#1/1/2025#"));
    EXPECT_EQ(DayNumberOfLiteral(m_rule, "#31/12/1964#"), -1);
    // Arabic letters have no case and survive.
    EXPECT_EQ(ApplyDateRules(m_rule, "\"\xC7\xE1\"==\"AB\""), "\"\xC7\xE1\"==\"ab\"");
}

TEST_F(TranslationTest, ReferenceToADefinedPropertyMovesTheCursors) {
    // The slot is filled first so that the reference resolves from working memory, without a
    // prompt.
    SetSlot("plant", "age", {"1"});
    TranslateCondition(m_rule, "@plant.age>0");
    // Translation is not free of side effects: the document's current property is now the one last
    // referred to.
    EXPECT_EQ(m_doc.m_pCurProperty->m_strName, "age");
}

}  // namespace
