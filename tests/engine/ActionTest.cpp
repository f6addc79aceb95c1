/*
 * Runs action strings such as "@plant.age=5;" against a small working memory and compares the
 * slots they leave behind. Each table case starts from a new working memory, sets its slots,
 * executes the action and checks the slots it names. Plain and quoted values are stored as text,
 * while computed ones are stored with two decimals, so 5 stays "5" but 2+3 gives "5.00". The other
 * tests pin down what the arithmetic reads: slots without their defaults, and property names that
 * run on until a character it takes as their end.
 */
#include "engine/Action.h"

#include "EngineFixture.h"

namespace {

using Values = std::vector<std::string>;

// As an expected value, "<absent>" stands for a slot that does not exist, which differs from a
// slot holding an empty string.
struct CSlot {
    const char* strConcept;
    const char* strProperty;
    Values values;
};

// The "after" list names just the slots to compare; a change to another slot does not fail the
// case.
struct CActionCase {
    const char* strName;
    std::vector<CSlot> before;
    const char* strAction;
    std::vector<CSlot> after;
};

// Today is 18/12/2026, day 22631.
const CActionCase kCases[] = {
    {"quoted text and number",
     {},
     "@disorders.suspected=\"aphids\";@plant.age=3;",
     {{"disorders", "suspected", {"aphids"}}, {"plant", "age", {"3"}}}},
    {"multi-value already there stays",
     {{"leaf", "symptom", {"wilt"}}},
     "@leaf.symptom=\"wilt\";",
     {{"leaf", "symptom", {"wilt"}}}},
    {"multi-value appends",
     {{"leaf", "symptom", {"wilt"}}},
     "@leaf.symptom=\"spots\";",
     {{"leaf", "symptom", {"wilt", "spots"}}}},
    {"single value replaces",
     {{"plant", "stage", {"a", "b"}}},
     "@plant.stage=\"c\";",
     {{"plant", "stage", {"c"}}}},
    {"missing opening quote loses a character",
     {},
     "@plant.stage=flowering\";",
     {{"plant", "stage", {"lowering"}}}},
    {"missing closing quote keeps the rest", {}, "@plant.stage=\"x", {{"plant", "stage", {"x"}}}},
    {"blanks around = and ;",
     {},
     "  @plant.stage = \"x\" ;\n @plant.age = 5 ; ",
     {{"plant", "stage", {"x"}}, {"plant", "age", {"5"}}}},
    {"arithmetic on a slot",
     {{"plant", "age", {"45"}}},
     "@plant.age=@plant.age*2;",
     {{"plant", "age", {"90.00"}}}},
    {"negative number computed", {}, "@plant.age=-5;", {{"plant", "age", {"-5.00"}}}},
    {"plain number stored as written", {}, "@plant.age=5;", {{"plant", "age", {"5"}}}},
    {"integer gets two decimals", {}, "@plant.count=2+3;", {{"plant", "count", {"5.00"}}}},
    {"date literal gives its day number",
     {},
     "@plant.sowing=#1/1/1965#;",
     {{"plant", "sowing", {"0.00"}}}},
    {"now is stored as text", {}, "@plant.sowing=now;", {{"plant", "sowing", {"now"}}}},
    {"days since a date", {}, "@plant.age=(now-#1/12/2026#)*1;", {{"plant", "age", {"17.00"}}}},
    {"halfway away from zero", {}, "@plant.age=1.0/8;", {{"plant", "age", {"0.13"}}}},
    {"integer division floors", {}, "@plant.age=7/2;", {{"plant", "age", {"3.00"}}}},
    {"later assignment sees the earlier",
     {},
     "@plant.age=2;@plant.count=@plant.age*3;",
     {{"plant", "count", {"6.00"}}}},
    {"absent slot in arithmetic", {}, "@plant.age=@plant.count*2;", {{"plant", "age", {"0.00"}}}},
    {"value holding its own token",
     {{"plant", "age", {"@plant.age"}}},
     "@plant.count=@plant.age+1;",
     {{"plant", "count", {"0.00"}}}},
    {"undefined property keeps the quotes", {}, "@ghost.x=\"q\";", {{"ghost", "x", {"\"q\""}}}},
    {"no dot after @ ends", {}, "@plant", {{"plant", "", {"<absent>"}}}},
    {"no value", {}, "@plant.age", {{"plant", "age", {""}}}},
};

class ActionTest : public CEngineTest {};

TEST_F(ActionTest, Table) {
    for (const auto& c : kCases) {
        // Without a new memory, values from one case would reach the next: the case that appends
        // "spots" expects "wilt" to be the one value before it.
        m_doc.NewWorkingMemory();
        for (const auto& slot : c.before) SetSlot(slot.strConcept, slot.strProperty, slot.values);
        ExecuteAction(m_rule, c.strAction);
        for (const auto& slot : c.after)
            EXPECT_EQ(Slot(slot.strConcept, slot.strProperty), slot.values) << c.strName;
    }
    // Checked once for the whole table: an absent slot counts as 0 in arithmetic and must not make
    // the engine ask the user.
    EXPECT_TRUE(m_listPrompts.empty());
}

TEST_F(ActionTest, NeverUsesDefaults) {
    // plant.weight has the default 10, which arithmetic does not consult.
    ExecuteAction(m_rule, "@plant.age=@plant.weight*2;");
    EXPECT_EQ(Slot("plant", "age"), Values{"0.00"});
    EXPECT_EQ(Slot("plant", "weight"), Values{"<absent>"});
}

TEST_F(ActionTest, ArithmeticPropertyNamesEndAtItsOwnCharacters) {
    SetSlot("plant", "age", {"4"});
    // With age 4 this is (4+1)*2, so the closing bracket and the plus sign both act as the end of
    // a name or number.
    EXPECT_EQ(EvaluateArithmetic(m_rule, "(@plant.age+1)*2"), "10.00");
    // The name read is "age%3", which has no slot and counts as 0; a remainder of 4 by 3 would
    // have given "1.00".
    EXPECT_EQ(EvaluateArithmetic(m_rule, "@plant.age%3"), "0.00");  // "%" does not end the name
    EXPECT_EQ(EvaluateArithmetic(m_rule, "@plant"), "0.00");
}

}  // namespace
