/*
 * Sends condition text holding $ markers through ResolveAskMarkers and AskUser, with answers
 * queued on the fixture's prompt port, and checks the rewritten text, the properties prompted and
 * what working memory keeps. A second group hands typed text straight to the prompt functions,
 * with fixed times in place of a clock. Port, prompt list and working memory are shared by the
 * steps of a fixture test, so whatever one step leaves there can reach the next.
 */
#include "engine/Asking.h"

#include "EngineFixture.h"
#include "engine/PromptLogic.h"
#include "kb/Cp1256.h"

namespace {

using Values = std::vector<std::string>;

struct CResolveCase {
    const char* strName;
    Values answers;            // queued; "<cancel>" queues a cancel
    const char* strCondition;  // after substitution
    const char* strExpected;
    Values asked;  // properties prompted, in order
};

// A clause whose answer could not change the outcome is expected back as 1>1 and its property is
// not prompted. In "$plant.age>30||$plant.count<10" the second clause counts as true while the
// first is weighed, so the first becomes 1>1; then count is asked and 3 gives 3<10. With age in
// both clauses the second counts as false, so age is asked and the second becomes 1>1.
const CResolveCase kResolveCases[] = {
    {"no marker", {}, "1==1", "1==1", {}},
    {"A or B with A true: nobody asked", {"45"}, "1==1||$plant.age>30", "1==1||1>1", {}},
    {"A and B with A false: nobody asked", {"45"}, "1>1&&$plant.age>30", "1>1&&1>1", {}},
    {"A and B with A true: asked", {"45"}, "1==1&&$plant.age>30", "1==1&&45>30", {"age"}},
    {"range on one marker: asked once",
     {"45"},
     "$plant.age>30&&$plant.age<50",
     "45>30&&45<50",
     {"age"}},
    {"later clause without shared marker counts true",
     {"3"},
     "$plant.age>30||$plant.count<10",
     "1>1||3<10",
     {"count"}},
    {"later clause sharing the marker counts false",
     {"45", "3"},
     "$plant.age>30||$plant.age<10",
     "45>30||1>1",
     {"age"}},
    {"parenthesis inside the clause spoils the trials",
     {"45"},
     "1==1&&($plant.age>3||1>1)",
     "1==1&&1>1||1>1)",
     {}},
    {"empty typed answer leaves the place empty",
     {"<cancel>"},
     "1==1&&$plant.age>30",
     "1==1&&>30",
     {"age"}},
    {"list answer quoted",
     {"flowering"},
     "$plant.stage==\"flowering\"",
     "\"flowering\"==\"flowering\"",
     {"stage"}},
    {"list answer not allowed is a cancel",
     {"purple"},
     "$plant.stage==\"flowering\"",
     "\"\"==\"flowering\"",
     {"stage"}},
    {"date answer unchanged", {"1/12/2026"}, "$plant.sowing>0", "#1/12/2026#>0", {"sowing"}},
    {"date answer out of range is a cancel", {"20/12/2026"}, "$plant.sowing>0", ">0", {"sowing"}},
    {"date keyword in the trials: never asked",
     {"1/12/2026"},
     "$plant.sowing>0&&now>0",
     "1>1&&now>0",
     {}},
    {"string type has no prompt", {}, "$plant.note==\"x\"", "\"\"==\"x\"", {}},
    {"undefined property has no prompt", {}, "$ghost.p==1", "\"\"==1", {}},
    {"marker without a dot ends", {}, "$plant==1", "$plant==1", {}},
    // A typed answer is a value: quoted when it is not a number, so never notation again.
    {"answer holding a marker ends", {"$plant.age"}, "$plant.age>30", "\"$plant.age\">30",
     {"age"}},
    {"nothing queued is a cancel", {}, "$plant.count==2", "==2", {"count"}},
};

class AskingTest : public CEngineTest {};

TEST_F(AskingTest, ResolveAskMarkersTable) {
    for (const auto& c : kResolveCases) {
        // Recorded answers stay in working memory, and a case that must not prompt leaves its
        // queued answer behind; both are dropped here so that no case feeds the next.
        m_doc.NewWorkingMemory();
        while (m_port.Pending() > 0) m_port.AskText(CPromptRequest{});
        // Cleared after the port is drained, so that the list starts empty whatever the drain
        // recorded.
        m_listPrompts.clear();
        for (const auto& answer : c.answers) {
            if (answer == "<cancel>") {
                m_port.QueueCancel();
            } else {
                m_port.QueueAnswer(answer);
            }
        }
        EXPECT_EQ(ResolveAskMarkers(m_rule, c.strCondition), c.strExpected) << c.strName;
        Values asked;
        for (const auto& record : m_listPrompts) asked.push_back(record.strProperty);
        // An empty expected list is a check as well: the queued 45 must stay unused when the first
        // clause already decides the condition.
        EXPECT_EQ(asked, c.asked) << c.strName;
    }
}

TEST_F(AskingTest, AnswersAreRecordedOnlyWhenNotEmpty) {
    m_port.QueueAnswer("45");
    ResolveAskMarkers(m_rule, "$plant.age>50");  // false afterwards, answer kept
    EXPECT_EQ(Slot("plant", "age"), Values{"45"});
    // A cancelled prompt must leave count absent, not a slot that holds an empty text.
    m_port.QueueCancel();
    ResolveAskMarkers(m_rule, "$plant.count>1");
    EXPECT_EQ(Slot("plant", "count"), Values{"<absent>"});
}

// Values already in working memory replace the markers, a number bare and a text in quotes.
TEST_F(AskingTest, AskUserFillsFromWorkingMemoryWithoutAPrompt) {
    SetSlot("plant", "age", {"5"});
    SetSlot("plant", "stage", {"seedling"});
    EXPECT_EQ(AskUser(m_rule, "$plant.age>1"), "5>1");
    EXPECT_EQ(AskUser(m_rule, "$plant.stage==\"x\""), "\"seedling\"==\"x\"");
    // A value that looks like its own marker must come out as quoted text; read as notation again,
    // it would lead back to the same slot.
    SetSlot("plant", "stage", {"$plant.stage"});
    EXPECT_EQ(AskUser(m_rule, "$plant.stage==\"x\""), "\"$plant.stage\"==\"x\"");
    EXPECT_TRUE(m_listPrompts.empty());
}

TEST_F(AskingTest, PromptIsGivenTheProperty) {
    m_port.QueueAnswer("seedling");
    AskUser(m_rule, "$plant.stage==\"x\"");
    ASSERT_EQ(m_listPrompts.size(), 1u);
    const auto& record = m_listPrompts[0];
    EXPECT_EQ(record.nKind, PromptKind::List);
    EXPECT_EQ(record.strConcept, "plant");
    EXPECT_EQ(record.strPrompt, "Which stage?");
    EXPECT_EQ(record.strAnswer, "seedling");
    // Asking also moves the document's current property to the one asked about.
    EXPECT_EQ(m_doc.m_pCurProperty->m_strName, "stage");
}

// A refused date counts as no answer: the record has an empty strAnswer and carries the reason in
// strRejected.
TEST_F(AskingTest, RejectedDateCarriesTheMessage) {
    m_port.QueueAnswer("nonsense");
    AskUser(m_rule, "$plant.sowing>0");
    ASSERT_EQ(m_listPrompts.size(), 1u);
    EXPECT_EQ(m_listPrompts[0].strRejected, DateFormatMessage());
    EXPECT_EQ(m_listPrompts[0].strAnswer, "");
}

struct CShareCase {
    const char* a;
    const char* b;
    bool bShares;
};

// Markers of the first clause are looked up in the second as plain text, so $a.b is also found
// inside $a.bc. Every marker counts, not just the first, as $x.y==$a.b shows. $ab has no dot and
// is no marker, so two equal clauses share nothing.
const CShareCase kShareCases[] = {
    {"$a.b==1", "$a.b<2", true},    {"$a.b==1", "$a.c==1", false},
    {"$a.b==1", "$a.bc==1", true},                                // plain text search
    {"$x.y==$a.b", "1<$a.b", true}, {"$ab==1", "$ab==1", false},  // no "." after the sign
    {"1==1", "$a.b", false},        {"", "", false},
};

TEST_F(AskingTest, SharesAskMarkerTable) {
    for (const auto& c : kShareCases)
        EXPECT_EQ(SharesAskMarker(m_rule, c.a, c.b), c.bShares) << c.a << " / " << c.b;
}

struct CDateCase {
    const char* strTyped;
    CDateTime now;
    const char* strValue;  // empty: refused
    // Picks the message expected with a refusal, format or else range; not looked at in rows that
    // are accepted.
    bool bFormatMessage;
};

const CDateTime kNoon{2026, 12, 18, 12, 0, 0};
const CDateTime kMidnight{2026, 12, 18, 0, 0, 0};
const CDateTime kLate{2026, 12, 18, 23, 59, 59};

// The limits behave as if the distance from now were cut to whole days: up to 150 back and less
// than one ahead. 19/12 is half a day ahead at noon and passes, but a full day ahead at midnight
// and is refused. 21/7 still passes at 23:59:59, almost 151 days back. Both separators must be the
// same, and leading zeros are gone from the value.
const CDateCase kDateCases[] = {
    {"18/12/2026", kNoon, "#18/12/2026#", false},
    {"19/12/2026", kNoon, "#19/12/2026#", false},
    {"20/12/2026", kNoon, "", false},
    {"21/7/2026", kNoon, "#21/7/2026#", false},  // 150 days back
    {"20/7/2026", kNoon, "", false},             // 151
    {"19/12/2026", kLate, "#19/12/2026#", false},
    {"21/7/2026", kLate, "#21/7/2026#", false},
    {"20/7/2026", kLate, "", false},
    {"18/12/2026", kMidnight, "#18/12/2026#", false},
    {"19/12/2026", kMidnight, "", false},  // a whole day ahead at midnight
    {"21/7/2026", kMidnight, "#21/7/2026#", false},
    {"20/7/2026", kMidnight, "", false},
    {" 01/12/26 ", kNoon, "#1/12/2026#", false},  // two-digit year
    {"1-12-2026", kNoon, "#1/12/2026#", false},
    {"1.12.2026", kNoon, "#1/12/2026#", false},
    {"1/12-2026", kNoon, "", true},
    {"", kNoon, "", true},
    {"abc", kNoon, "", true},
    {"32/1/2026", kNoon, "", true},
    {"1/13/2026", kNoon, "", true},
    {"29/2/2025", kNoon, "", true},
    {"1/12/02026", kNoon, "", true},
    {"1/12", kNoon, "", true},
};

TEST(PromptLogicTest, DatePrompt) {
    for (const auto& c : kDateCases) {
        CPromptOk ok = DatePromptOk(c.strTyped, c.now);
        EXPECT_EQ(ok.bClose, *c.strValue != '\0') << c.strTyped;
        EXPECT_EQ(ok.strValue, c.strValue) << c.strTyped;
        if (!ok.bClose) {
            EXPECT_EQ(ok.strMessage, c.bFormatMessage ? DateFormatMessage() : DateRangeMessage())
                << c.strTyped;
        }
    }
}

// No selection keeps the list prompt open without a message, while an empty text closes the text
// prompt. Typed text is passed on as it is, blanks and comma included.
TEST(PromptLogicTest, ListAndTextPrompts) {
    CPromptOk none = ListPromptOk(std::nullopt);
    EXPECT_FALSE(none.bClose);
    EXPECT_TRUE(none.strMessage.empty());
    EXPECT_EQ(ListPromptOk("yes").strValue, "yes");
    EXPECT_TRUE(TextPromptOk("").bClose);
    EXPECT_EQ(TextPromptOk(" 4,5 ").strValue, " 4,5 ");
}

// The messages are held in Windows-1256, so they are converted before the comparison with the
// UTF-8 literals here.
TEST(PromptLogicTest, MessagesAreTheArabicTexts) {
    EXPECT_EQ(Cp1256::ToUtf8(DateFormatMessage()), "ادخل التاريخ بهذا الشكل dd/mm/yyyy");
    EXPECT_EQ(Cp1256::ToUtf8(DateRangeMessage()), "ادخل التاريخ الصحيح من فضلك");
}

}  // namespace
