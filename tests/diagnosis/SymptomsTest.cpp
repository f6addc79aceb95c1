// Choosing and deleting symptoms: working memory, the grid and the re-evaluation
// that follows every change.
#include <gtest/gtest.h>

#include "DiagnosisFixture.h"
#include "diagnosis/PlantAge.h"
#include "engine/Engine.h"

namespace {

using Grower::Choose;
using Grower::DeleteRow;
using Grower::Items;
using Grower::Rows;
using Row = std::array<std::string, 3>;
using Strings = std::vector<std::string>;

// Ties GoogleTest to the diagnosis fixture. Each test hands Consult a script that works on the
// open dialog, and checks the result in three places: the symptom grid, the expected list and the
// slots of working memory. The captions below are what the grid shows and what Choose takes, while
// slots go by internal keys such as "leaves-spots".
class SymptomsTest : public ::testing::Test, public CDiagnosisFixture {
  protected:
    // Runs the screen for a plant of 60 days.
    void Consult(std::function<void(CDiagnosisDlg&)> script) {
        // Every script starts from the same age, so a difference in the expected list comes from
        // the symptoms and not from the plant. The script is moved because it is used only once.
        RunScreen(SownDaysAgo(60), std::move(script));
    }
    // The tests expect this button to be enabled exactly while the expected list has an entry.
    bool ConfirmedButton(CDiagnosisDlg& dlg) { return dlg.GetButton(1102).IsWindowEnabled(); }
    bool TreatmentButton(CDiagnosisDlg& dlg) { return dlg.GetButton(1104).IsWindowEnabled(); }

    const std::string m_strLeaves = Ar("الأوراق");
    const std::string m_strSpots = Ar("البقع");
    const std::string m_strColour = Ar("اللون");
};

TEST_F(SymptomsTest, MultiValuedChoicesKeepEveryValueInChoiceOrder) {
    // The script returns void, which the ASSERT_ macros need. A failed one leaves only the script,
    // not the whole test body.
    Consult([this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("ثقوب")));
        // Holes alone match no prediction; it takes the pustules chosen next to bring up the rust.
        EXPECT_TRUE(Items(dlg.m_wndExpected).empty());
        EXPECT_FALSE(ConfirmedButton(dlg)) << "nothing predicted yet";
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
        EXPECT_EQ(Slot("leaves-spots"), (Strings{Ar("ثقوب"), Ar("بثرات")}));
        // The blank last row is part of the expected grid: it stands ready for the next choice.
        EXPECT_EQ(Rows(dlg.m_wndSymptoms), (std::vector<Row>{{m_strLeaves, m_strSpots, Ar("ثقوب")},
                                                             {m_strLeaves, m_strSpots, Ar("بثرات")},
                                                             {}}));
        // The multi-valued symptom predicts the rust.
        EXPECT_EQ(Items(dlg.m_wndExpected), Strings{Ar("الصدأ")});
        EXPECT_TRUE(ConfirmedButton(dlg));
        // A prediction alone does not open the treatment; only the confirmation becomes available.
        EXPECT_FALSE(TreatmentButton(dlg));

        // A repeat adds nothing, and the prediction runs again on the same facts.
        AssignValue(Doc(), "disorders", "suspected", Ar("العفن"));
        // The suspicion planted just before is not backed by any symptom. It must be gone from the
        // expected list afterwards, which shows that even a repeated choice runs the evaluation
        // and that old conclusions do not survive it.
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
        EXPECT_EQ(Slot("leaves-spots"), (Strings{Ar("ثقوب"), Ar("بثرات")}));
        // Four rows are the heading, two symptoms and the blank row, so the repeat added none.
        // Rows() leaves the heading out and would give three.
        EXPECT_EQ(dlg.m_wndSymptoms.GetRows(), 4);
        EXPECT_EQ(Items(dlg.m_wndExpected), Strings{Ar("الصدأ")});
    });
}

// The document keeps the order of recording as the grid shows it, for the
// printed programme: a single value replaces its entry in place, a deletion
// takes its entry away, a new case starts empty.
TEST_F(SymptomsTest, TheOrderOfRecordingFollowsTheGrid) {
    using Order = std::vector<std::pair<std::string, std::string>>;
    Consult([this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("ثقوب")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strColour, Ar("أصفر")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strColour, Ar("أخضر")));
        // Green was chosen last but stands second, in the place yellow had. Had the entry been
        // removed and appended, it would follow the pustules.
        EXPECT_EQ(Doc().m_listRecordOrder, (Order{{"leaves-spots", Ar("ثقوب")},
                                                  {"leaves-colour", Ar("أخضر")},
                                                  {"leaves-spots", Ar("بثرات")}}));
        // Grid row 1 is the first symptom, because row 0 is the heading; it matches entry 0 of the
        // recorded order.
        DeleteRow(dlg, 1);
        EXPECT_EQ(Doc().m_listRecordOrder, (Order{{"leaves-colour", Ar("أخضر")},
                                                  {"leaves-spots", Ar("بثرات")}}));
        // The answer to the message box and the sowing date are set up before the click, since the
        // new case is started within UserClick.
        m_backend.AnswerMessageBox(IDYES);
        ExpectSowingDate(SownDaysAgo(60));
        ASSERT_TRUE(dlg.GetButton(1103).UserClick());
        EXPECT_TRUE(Doc().m_listRecordOrder.empty());
    });
}

TEST_F(SymptomsTest, ASingleValuedChoiceReplacesItsRow) {
    Consult([this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("ثقوب")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strColour, Ar("أصفر")));
        // Yellow is what brings the blight here; holes were already recorded and predict nothing
        // by themselves.
        EXPECT_EQ(Items(dlg.m_wndExpected), Strings{Ar("اللفحة")});
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strColour, Ar("أخضر")));
        EXPECT_EQ(Slot("leaves-colour"), Strings{Ar("أخضر")});
        EXPECT_EQ(Rows(dlg.m_wndSymptoms), (std::vector<Row>{{m_strLeaves, m_strSpots, Ar("ثقوب")},
                                                             {m_strLeaves, m_strColour, Ar("أخضر")},
                                                             {}}));
        // Taking the last expected pest away disables the confirmation again.
        EXPECT_TRUE(Items(dlg.m_wndExpected).empty());
        EXPECT_FALSE(ConfirmedButton(dlg));
    });
}

TEST_F(SymptomsTest, DeletingARowForgetsItsSymptom) {
    Consult([this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strColour, Ar("أصفر")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("ثقوب")));
        // Pustules and yellow each bring their own pest, so deleting one symptom later must leave
        // the other's prediction standing.
        EXPECT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("الصدأ"), Ar("اللفحة")}));

        // A multi-valued row takes only its own value away.
        DeleteRow(dlg, 1);
        // Row 1 held the pustules. The holes, recorded later in the same slot, stay, and the rows
        // below move up by one.
        EXPECT_EQ(Slot("leaves-spots"), Strings{Ar("ثقوب")});
        EXPECT_EQ(Rows(dlg.m_wndSymptoms), (std::vector<Row>{{m_strLeaves, m_strColour, Ar("أصفر")},
                                                             {m_strLeaves, m_strSpots, Ar("ثقوب")},
                                                             {}}));
        EXPECT_EQ(Items(dlg.m_wndExpected), Strings{Ar("اللفحة")});
        // Its last value takes the slot with it.
        DeleteRow(dlg, 2);
        // The slot itself must be absent, which is not the same as present with an empty list.
        EXPECT_FALSE(Slot("leaves-spots").has_value());
        // A single-valued row removes the whole slot.
        DeleteRow(dlg, 1);
        EXPECT_FALSE(Slot("leaves-colour").has_value());
        // The inner braces stand for one blank row, so this is a list of one row and not an empty
        // list.
        EXPECT_EQ(Rows(dlg.m_wndSymptoms), std::vector<Row>{{}});
        EXPECT_TRUE(Items(dlg.m_wndExpected).empty());
        EXPECT_FALSE(ConfirmedButton(dlg));

        // On the empty last row "حذف" does nothing, the re-evaluation included.
        AssignValue(Doc(), "disorders", "suspected", Ar("العفن"));
        DeleteRow(dlg, 1);
        // A re-evaluation would have dropped this planted value, as the repeated choice does in
        // the first test; its survival shows that none ran.
        EXPECT_EQ(Slot("disorders-suspected"), Strings{Ar("العفن")});
        EXPECT_EQ(dlg.m_wndSymptoms.GetRows(), 2);
    });
}

TEST_F(SymptomsTest, RecordingDirectlyFollowsTheTypeOfTheProperty) {
    Consult([this](CDiagnosisDlg& dlg) {
        // Captions that lead nowhere record and forget nothing.
        dlg.RecordSymptom(Ar("مجهول"), m_strSpots, Ar("بثرات"));
        // Here the first caption is known and only the second is not, so both steps of the lookup
        // are covered.
        dlg.RecordSymptom(m_strLeaves, Ar("مجهول"), Ar("بثرات"));
        // Forgetting takes the internal names, whereas recording and asking take the captions.
        dlg.ForgetSymptom("leaves", "unknown", Ar("بثرات"));
        EXPECT_FALSE(Slot("leaves-spots").has_value());
        EXPECT_FALSE(dlg.IsSymptomRecorded(m_strLeaves, m_strSpots, Ar("بثرات")));

        dlg.RecordSymptom(m_strLeaves, m_strSpots, Ar("بثرات"));
        dlg.RecordSymptom(m_strLeaves, m_strSpots, Ar("ثقوب"));
        EXPECT_TRUE(dlg.IsSymptomRecorded(m_strLeaves, m_strSpots, Ar("بثرات")));
        EXPECT_TRUE(dlg.IsSymptomRecorded(m_strLeaves, m_strSpots, Ar("ثقوب")));
        dlg.RecordSymptom(m_strLeaves, m_strColour, Ar("أصفر"));
        dlg.RecordSymptom(m_strLeaves, m_strColour, Ar("أخضر"));
        // Green replaced yellow in the single-valued slot, while both values of the spots above
        // remained.
        EXPECT_FALSE(dlg.IsSymptomRecorded(m_strLeaves, m_strColour, Ar("أصفر")));
        EXPECT_TRUE(dlg.IsSymptomRecorded(m_strLeaves, m_strColour, Ar("أخضر")));
        // A single-valued slot goes whatever value is named.
        dlg.ForgetSymptom("leaves", "colour", Ar("أصفر"));
        // The slot held green although yellow was named, and it is gone all the same.
        EXPECT_FALSE(Slot("leaves-colour").has_value());
        // This value was never recorded. In a multi-valued slot the named value matters, so the
        // two others must stay, in their order.
        dlg.ForgetSymptom("leaves", "spots", Ar("عقد"));
        EXPECT_EQ(Slot("leaves-spots"), (Strings{Ar("بثرات"), Ar("ثقوب")}));
    });
}

TEST_F(SymptomsTest, ClearingTheGridRemovesRowsFromTheEndAndBlanksTheFirst) {
    Consult([this](CDiagnosisDlg& dlg) {
        for (const char* pszValue : {"بثرات", "بقع بنية", "ثقوب"}) {
            ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar(pszValue)));
        }
        // Heading, three symptoms and the blank row make five, so clearing has several rows to
        // remove.
        ASSERT_EQ(dlg.m_wndSymptoms.GetRows(), 5);
        dlg.ClearSymptomGrid();
        EXPECT_EQ(Rows(dlg.m_wndSymptoms), std::vector<Row>{{}});
        // Working memory is not the grid's business.
        EXPECT_EQ(Slot("leaves-spots")->size(), 3u);
    });
}

TEST(PlantAgeTest, TheFirstValueIsReadAsADecimalInteger) {
    // Each case pairs a text with the age expected from it. Leading blanks and a sign are
    // accepted, reading stops at the first character that is no digit, and a text without a number
    // gives 0. So "44.99" is cut to 44, not rounded, and values beyond the range of int stop at
    // its limits instead of wrapping round.
    const struct {
        const char* pszText;
        int nAge;
    } cases[] = {
        {"45", 45},
        {"45.00", 45},
        {"  -3x", -3},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"44.99", 44},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        // The text is added to the message because all cases share this one line.
        EXPECT_EQ(LeadingInteger(c.pszText), c.nAge) << c.pszText;
    }
}

}  // namespace
