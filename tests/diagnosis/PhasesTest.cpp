// The confirmation phase, a new case from either phase, and the treatment table.
#include <gtest/gtest.h>

#include <algorithm>

#include "DiagnosisFixture.h"
#include "engine/Engine.h"
#include "kb/ZenkorDoc.h"

namespace {

using Grower::Choose;
using Grower::DeleteRow;
using Grower::Items;
using Grower::Rows;
using Grower::Select;
using Grower::Selected;
using Row = std::array<std::string, 3>;
using Strings = std::vector<std::string>;

class PhasesTest : public ::testing::Test, public CDiagnosisFixture {
  protected:
    bool Enabled(CDiagnosisDlg& dlg, int nID) { return dlg.GetButton(nID).IsWindowEnabled(); }

    // Rust and blight expected (two spots and the yellow colour), then confirmation.
    void PredictRustAndBlight(CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strColour, Ar("أصفر")));
        ASSERT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("الصدأ"), Ar("اللفحة")}));
        ASSERT_TRUE(dlg.GetButton(1102).UserClick());
    }

    const std::string m_strLeaves = Ar("الأوراق");
    const std::string m_strSpots = Ar("البقع");
    const std::string m_strColour = Ar("اللون");
    const std::string m_strWeather = Ar("الطقس");
    const std::string m_strState = Ar("الجو");
};

TEST_F(PhasesTest, ConfirmationOffersOnlyWhatTheConfirmRulesStillNeed) {
    RunScreen(SownDaysAgo(60), [this](CDiagnosisDlg& dlg) {
        PredictRustAndBlight(dlg);
        EXPECT_EQ(dlg.m_nPhase, 1);
        EXPECT_FALSE(Enabled(dlg, 1102));
        EXPECT_FALSE(Enabled(dlg, 1104));
        // The rust needs the weather; the blight another spot, of the leaves.
        // Values already recorded (بثرات, أصفر) are not offered again.
        EXPECT_EQ(Items(dlg.m_wndElements), (Strings{m_strLeaves, m_strWeather}));
        EXPECT_EQ(Selected(dlg.m_wndElements), m_strLeaves);
        EXPECT_TRUE(Items(dlg.m_wndProperties).empty());
        EXPECT_TRUE(Items(dlg.m_wndPhenomena).empty());
        ASSERT_TRUE(Select(dlg.m_wndElements, m_strLeaves));
        EXPECT_EQ(Items(dlg.m_wndProperties), Strings{m_strSpots});
        EXPECT_EQ(Items(dlg.m_wndPhenomena), Strings{Ar("بقع بنية")});
        ASSERT_TRUE(Select(dlg.m_wndElements, m_strWeather));
        EXPECT_EQ(Items(dlg.m_wndPhenomena), Strings{Ar("رطب")});
        // The symptoms and the expected pests stay.
        EXPECT_EQ(dlg.m_wndSymptoms.GetRows(), 4);
        EXPECT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("الصدأ"), Ar("اللفحة")}));

        // A second symptom confirms, with the earlier ones.
        ASSERT_TRUE(Choose(dlg, m_strWeather, m_strState, Ar("رطب")));
        EXPECT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
        EXPECT_TRUE(Enabled(dlg, 1104));
        EXPECT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("الصدأ"), Ar("اللفحة")}))
            << "the prediction is kept through the confirmation";
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بقع بنية")));
        EXPECT_EQ(Items(dlg.m_wndConfirmed), (Strings{Ar("الصدأ"), Ar("اللفحة")}));

        // Deleting the weather takes the rust away; the blight stays.
        DeleteRow(dlg, 3);
        EXPECT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("اللفحة")});
        EXPECT_TRUE(Enabled(dlg, 1104));
        DeleteRow(dlg, 3);
        EXPECT_TRUE(Items(dlg.m_wndConfirmed).empty());
        EXPECT_FALSE(Enabled(dlg, 1104));
    });
}

TEST_F(PhasesTest, ConfirmationStartsEmptyEvenWhenEarlierSymptomsConfirm) {
    RunScreen(SownDaysAgo(60), [this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
        ASSERT_TRUE(Choose(dlg, m_strWeather, m_strState, Ar("رطب")));
        AssignValue(Doc(), "disorders", "confirmed", Ar("الصدأ"));
        ASSERT_TRUE(dlg.GetButton(1102).UserClick());
        EXPECT_TRUE(Items(dlg.m_wndConfirmed).empty());
        EXPECT_FALSE(Slot("disorders-confirmed").has_value());
        EXPECT_FALSE(Enabled(dlg, 1104));
        // The rust, the only pest expected, needs nothing more.
        EXPECT_TRUE(Items(dlg.m_wndElements).empty());
        EXPECT_TRUE(Items(dlg.m_wndProperties).empty());
    });
}

// In confirmation only the offered elements and properties may be deleted.
TEST_F(PhasesTest, ConfirmationDeletesOnlyOfferedSymptoms) {
    RunScreen(SownDaysAgo(60), [this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
        ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strColour, Ar("أصفر")));
        ASSERT_TRUE(dlg.GetButton(1102).UserClick());
        ASSERT_TRUE(Choose(dlg, m_strWeather, m_strState, Ar("رطب")));
        ASSERT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
        // Row 2, the colour, is not offered (the leaves offer their spots only).
        DeleteRow(dlg, 2);
        EXPECT_EQ(Slot("leaves-colour"), Strings{Ar("أصفر")});
        EXPECT_EQ(dlg.m_wndSymptoms.GetRows(), 5);
        // Row 1, a spot of the leaves, is.
        DeleteRow(dlg, 1);
        EXPECT_FALSE(Slot("leaves-spots").has_value());
        EXPECT_EQ(Rows(dlg.m_wndSymptoms), (std::vector<Row>{{m_strLeaves, m_strColour, Ar("أصفر")},
                                                             {m_strWeather, m_strState, Ar("رطب")},
                                                             {}}));
        EXPECT_TRUE(Items(dlg.m_wndConfirmed).empty());
    });
}

TEST_F(PhasesTest, ANewCaseStartsFromNothingInEitherPhase) {
    for (bool bConfirming : {false, true}) {
        SCOPED_TRACE(bConfirming ? "confirmation" : "prediction");
        RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
            PredictRustAndBlight(dlg);
            if (!bConfirming) {
                // Back to prediction through a new case first, then one symptom.
                ExpectSowingDate(SownDaysAgo(60));
                m_backend.AnswerMessageBox(IDYES);  // discard the case
                ASSERT_TRUE(dlg.GetButton(1103).UserClick());
                ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
                ASSERT_TRUE(Enabled(dlg, 1102));
            } else {
                ASSERT_TRUE(Choose(dlg, m_strWeather, m_strState, Ar("رطب")));
                ASSERT_TRUE(Enabled(dlg, 1104));
            }
            // The new case asks for the age again, on an empty working memory.
            ExpectSowingDate(SownDaysAgo(30));
            m_backend.AnswerMessageBox(IDYES);  // discard the case
                ASSERT_TRUE(dlg.GetButton(1103).UserClick());
            EXPECT_EQ(m_backend.PendingCount(), 0);
            EXPECT_EQ(dlg.m_nPhase, 0);
            EXPECT_EQ(dlg.m_nPlantAge, 30);
            EXPECT_EQ(Rows(dlg.m_wndSymptoms), std::vector<Row>{{}});
            EXPECT_TRUE(Items(dlg.m_wndExpected).empty());
            EXPECT_TRUE(Items(dlg.m_wndConfirmed).empty());
            EXPECT_FALSE(Enabled(dlg, 1102));
            EXPECT_FALSE(Enabled(dlg, 1104));
            // The full list of opening, without the pods of a young plant.
            EXPECT_EQ(Items(dlg.m_wndElements), (Strings{m_strLeaves, m_strWeather}));
            EXPECT_EQ(Selected(dlg.m_wndPhenomena), Ar("بثرات"));
            std::vector<std::string> listKeys;
            for (const auto& [strKey, pSlot] : *Doc().m_pWorkingMemory) {
                listKeys.push_back(strKey);
            }
            std::sort(listKeys.begin(), listKeys.end());
            EXPECT_EQ(listKeys, (Strings{"plant-age", "plant-sowing_date"}));
            // And the young-plant pictures are still known.
            EXPECT_EQ(dlg.m_listYoungPlantImages.GetCount(), 12u);
        });
    }
}

// The treatment table clears what an earlier table left, runs the three
// treatment inferences and hands over; the screen stays in its phase.
TEST_F(PhasesTest, TheTreatmentTableClearsTheTreatmentSlotsAndRunsTheInferences) {
    // The real hand-over ends with the treatment programme screen.
    m_backend.Expect(160, [](CDialog& dlg) { dlg.UserPressEscape(); });
    RunScreen(
        SownDaysAgo(60),
        [this](CDiagnosisDlg& dlg) {
            ASSERT_TRUE(Choose(dlg, m_strLeaves, m_strSpots, Ar("بثرات")));
            ASSERT_TRUE(dlg.GetButton(1102).UserClick());
            ASSERT_TRUE(Choose(dlg, m_strWeather, m_strState, Ar("رطب")));
            ASSERT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
            // Left over from an earlier table.
            const std::string strOld = Ar("قديم");
            for (const char* pszSlot :
                 {"Mold-Treated_By", "Mold-Treat_Disorder", "Copper-Treat_Disorder",
                  "Sulfur-Treat_Disorder", "Rust-Treated_By"}) {
                const std::string strSlot = pszSlot;
                const std::size_t nDash = strSlot.find('-');
                AssignValue(Doc(), strSlot.substr(0, nDash), strSlot.substr(nDash + 1), strOld);
            }
            AssignValue(Doc(), "Pesticide", "PesticiedsName", strOld);
            AssignValue(Doc(), "Advices", "Value", strOld);

            ASSERT_TRUE(dlg.GetButton(1104).UserClick());
            EXPECT_FALSE(dlg.IsEnded());
            EXPECT_FALSE(Slot("Mold-Treated_By").has_value());
            EXPECT_FALSE(Slot("Mold-Treat_Disorder").has_value());
            EXPECT_FALSE(Slot("Copper-Treat_Disorder").has_value());
            EXPECT_EQ(Slot("Rust-Treated_By"), Strings{Ar("الكبريت")});
            EXPECT_EQ(Slot("Sulfur-Treat_Disorder"), Strings{Ar("الصدأ")});
            EXPECT_EQ(Slot("Advices-Value"), Strings{Ar("قلل الرطوبة")});
            const auto listChosen = Slot("Pesticide-PesticiedsName");
            if (listChosen) {
                EXPECT_EQ(std::count(listChosen->begin(), listChosen->end(), strOld), 0);
            }
            EXPECT_EQ(dlg.m_nPhase, 1);
            EXPECT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
            EXPECT_TRUE(Enabled(dlg, 1104));
        },
        EPending::MayStay);
}

}  // namespace
