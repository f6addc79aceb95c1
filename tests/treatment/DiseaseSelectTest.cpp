/*
 * Drives the disease selection screen with scripts and checks that its lists, its buttons and the
 * "disorders-confirmed" slot stay in step. RunDiseaseSelect opens the screen and hands it to the
 * test's lambda, which has to close it. Screens that open from there, such as help, alternatives
 * and treatment, need their scripts queued with m_backend.Expect beforehand. The working memory
 * outlives the screen, so slots can still be read after closing, and the next opening replaces it.
 */
#include "TreatmentTestSupport.h"
#include "kb/Concept.h"
#include "shell/MainMenuDlg.h"
#include "treatment/DiseaseSelectDlg.h"

namespace TreatmentTest {
namespace {

using namespace TreatmentKb;

// Whole lists are compared with this one, so a disease added to the test knowledge base has to be
// added here too.
const std::vector<std::string> kAllDiseases =
    Sorted(Ar({kRust, kMildew, kBlight, kWilt, kAphid, kMite}));

using DiseaseSelectTest = CTreatmentFixture;

// Neither radio button is checked at first, yet the screen already behaves as in the independent
// mode: all diseases are on offer and the classifications are disabled.
TEST_F(DiseaseSelectTest, OpensWithAllDiseasesAndNothingChosen) {
    RunDiseaseSelect([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), Ar("العلاج"));
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_DISEASES), kAllDiseases);
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CLASSIFICATIONS),
                  Sorted(Ar({kFungal, kInsects, kMites, kArachnids})));
        EXPECT_FALSE(dlg.GetListBox(CDiseaseSelectDlg::IDC_CLASSIFICATIONS).IsWindowEnabled());
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_CHOSEN).GetCount(), 0);
        EXPECT_EQ(dlg.GetButton(CDiseaseSelectDlg::IDC_INDEPENDENT).GetCheck(), 0);
        EXPECT_EQ(dlg.GetButton(CDiseaseSelectDlg::IDC_BY_CLASSIFICATION).GetCheck(), 0);
        EXPECT_FALSE(dlg.GetButton(CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM).IsWindowEnabled());
        dlg.UserPressEscape();
    });
}

// The chosen list and "disorders-confirmed" move together; a disease already
// chosen changes neither; the treatment button follows whether any is chosen.
TEST_F(DiseaseSelectTest, AddAndRemoveKeepListAndWorkingMemoryTogether) {
    const std::string kConfirmed = "disorders-confirmed";
    RunDiseaseSelect([&](CDialog& dlg) {
        CButton& treatment = dlg.GetButton(CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM);
        Click(dlg, CDiseaseSelectDlg::IDC_ADD_ONE);  // nothing selected
        Click(dlg, CDiseaseSelectDlg::IDC_REMOVE_ONE);
        // nullopt means that the slot was never created. After a removal the slot exists with no
        // values, and the checks below keep the two cases apart.
        EXPECT_EQ(Slot(kConfirmed), std::nullopt);
        EXPECT_FALSE(treatment.IsWindowEnabled());

        // The second rust must change nothing, neither the list nor the slot.
        Choose(dlg, {kRust, kRust});
        CListBox& diseases = dlg.GetListBox(CDiseaseSelectDlg::IDC_DISEASES);
        // A start of -1 searches from the top, and the match is on the whole caption. A double
        // click adds the disease just as the add button does.
        ASSERT_TRUE(diseases.UserDoubleClick(diseases.FindStringExact(-1, Ar(kAphid))));
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CHOSEN), Sorted(Ar({kRust, kAphid})));
        // The list box sorts its entries while the slot keeps the order of choosing, so only the
        // list is compared sorted.
        EXPECT_EQ(Slot(kConfirmed), Ar({kRust, kAphid}));
        EXPECT_TRUE(treatment.IsWindowEnabled());

        Click(dlg, CDiseaseSelectDlg::IDC_ADD_ALL);  // only the ones not yet chosen
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CHOSEN), kAllDiseases);
        // Two diseases were chosen before, so four are added and the slot holds six. A size of
        // eight would mean that the first two were added again.
        EXPECT_EQ(Slot(kConfirmed)->size(), kAllDiseases.size());

        Click(dlg, CDiseaseSelectDlg::IDC_REMOVE_ALL);
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_CHOSEN).GetCount(), 0);
        EXPECT_EQ(Slot(kConfirmed), std::vector<std::string>{});
        EXPECT_FALSE(treatment.IsWindowEnabled());

        Choose(dlg, {kMildew});
        EXPECT_TRUE(treatment.IsWindowEnabled());
        // Removal works on the selection in the chosen list, not on the one in the list of
        // diseases.
        Select(dlg, CDiseaseSelectDlg::IDC_CHOSEN, kMildew);
        Click(dlg, CDiseaseSelectDlg::IDC_REMOVE_ONE);
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_CHOSEN).GetCount(), 0);
        EXPECT_EQ(Slot(kConfirmed), std::vector<std::string>{});
        EXPECT_FALSE(treatment.IsWindowEnabled()) << "the last chosen disease is gone";
        dlg.UserPressEscape();
    });
}

TEST_F(DiseaseSelectTest, ClassificationModeOffersAndAddsOnlyThatClassification) {
    RunDiseaseSelect([&](CDialog& dlg) {
        // Chosen before the mode changes and not a fungal disease, so it shows that switching
        // modes and classifications leaves earlier choices alone.
        Choose(dlg, {kAphid});
        Click(dlg, CDiseaseSelectDlg::IDC_BY_CLASSIFICATION);
        EXPECT_TRUE(dlg.GetListBox(CDiseaseSelectDlg::IDC_CLASSIFICATIONS).IsWindowEnabled());
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_DISEASES), kAllDiseases)
            << "kept until a classification is selected";

        Select(dlg, CDiseaseSelectDlg::IDC_CLASSIFICATIONS, kFungal);
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_DISEASES),
                  Sorted(Ar({kRust, kMildew, kBlight, kWilt})));
        // Adds what the list offers at the moment, which is the four fungal diseases and not all
        // six. With the aphid that makes five.
        Click(dlg, CDiseaseSelectDlg::IDC_ADD_ALL);
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CHOSEN),
                  Sorted(Ar({kAphid, kRust, kMildew, kBlight, kWilt})));

        // The mite belongs to two classifications; it is chosen once.
        Select(dlg, CDiseaseSelectDlg::IDC_CLASSIFICATIONS, kMites);
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_DISEASES), Ar({kMite}));
        Click(dlg, CDiseaseSelectDlg::IDC_ADD_ALL);
        Select(dlg, CDiseaseSelectDlg::IDC_CLASSIFICATIONS, kArachnids);
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_DISEASES), Ar({kMite}));
        // The mite is already chosen through its other classification, so the single add has to
        // refuse the duplicate as well. The slot ends at six entries, not seven.
        Select(dlg, CDiseaseSelectDlg::IDC_DISEASES, kMite);
        Click(dlg, CDiseaseSelectDlg::IDC_ADD_ONE);
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CHOSEN), kAllDiseases);
        EXPECT_EQ(Slot("disorders-confirmed")->size(), kAllDiseases.size());

        // Back to the free choice: all diseases again, the chosen ones kept.
        Click(dlg, CDiseaseSelectDlg::IDC_INDEPENDENT);
        EXPECT_FALSE(dlg.GetListBox(CDiseaseSelectDlg::IDC_CLASSIFICATIONS).IsWindowEnabled());
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_DISEASES), kAllDiseases);
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CHOSEN), kAllDiseases);
        dlg.UserPressEscape();
    });
}

// A classification with no diseases empties the offer; "<<" then adds nothing.
TEST_F(DiseaseSelectTest, EmptyClassificationOffersNothing) {
    // The aphid is the one disease of the insects, so removing its concept leaves that
    // classification without any. It has to go before the screen opens and reads the knowledge
    // base.
    m_pDoc->m_mapConcepts.RemoveKey("Aphid");
    RunDiseaseSelect([&](CDialog& dlg) {
        Click(dlg, CDiseaseSelectDlg::IDC_BY_CLASSIFICATION);
        Select(dlg, CDiseaseSelectDlg::IDC_CLASSIFICATIONS, kInsects);
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_DISEASES).GetCount(), 0);
        Click(dlg, CDiseaseSelectDlg::IDC_ADD_ALL);
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_CHOSEN).GetCount(), 0);
        EXPECT_FALSE(dlg.GetButton(CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM).IsWindowEnabled());
        dlg.UserPressEscape();
    });
}

TEST_F(DiseaseSelectTest, MissingDisordersLeavesTheListsEmpty) {
    // Both lists take their contents from this concept. Without it the screen must still open, and
    // adding everything from an empty list must leave the treatment button disabled.
    m_pDoc->m_mapConcepts.RemoveKey("disorders");
    RunDiseaseSelect([&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_DISEASES).GetCount(), 0);
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_CLASSIFICATIONS).GetCount(), 0);
        Click(dlg, CDiseaseSelectDlg::IDC_ADD_ALL);
        EXPECT_FALSE(dlg.GetButton(CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM).IsWindowEnabled());
        dlg.UserPressEscape();
    });
}

// Every opening starts a new working memory: what the last one chose is gone.
TEST_F(DiseaseSelectTest, ReopeningStartsWithAnEmptyWorkingMemory) {
    RunDiseaseSelect([](CDialog& dlg) {
        Choose(dlg, {kRust, kMildew});
        ASSERT_TRUE(dlg.GetButton(1).UserClick());  // "خروج"
    });
    EXPECT_EQ(Slot("disorders-confirmed"), Ar({kRust, kMildew})) << "kept after closing";
    RunDiseaseSelect([&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetListBox(CDiseaseSelectDlg::IDC_CHOSEN).GetCount(), 0);
        // nullopt and not an empty list: the memory is a new one, not the old one with its values
        // removed.
        EXPECT_EQ(Slot("disorders-confirmed"), std::nullopt);
        EXPECT_FALSE(dlg.GetButton(CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM).IsWindowEnabled());
        dlg.UserClose();
    });
}

// The treatment button runs the three inferences over the chosen diseases and
// hands over; the screen stays, unchanged, for another run.
TEST_F(DiseaseSelectTest, TreatmentSystemRunsTheInferencesAndHandsOver) {
    // Queued before the screen opens, because the treatment screen runs nested in the click below.
    // Rust has a single material, so no alternatives screen comes in between.
    m_backend.Expect(IDD_TREATMENT, [](CDialog& dlg) {
        EXPECT_EQ(Items(dlg, 1107), Ar({kSulfur}));
        EXPECT_EQ(Items(dlg, 1108), Ar({kAdviceSpray}));
        dlg.UserPressEscape();
    });
    RunDiseaseSelect([&](CDialog& dlg) {
        Choose(dlg, {kRust});
        Click(dlg, CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CHOSEN), Ar({kRust}));
        // The conclusion is stored in both directions, as the disease's materials and as the
        // material's diseases.
        EXPECT_EQ(Slot("Rust-Treated_By"), Ar({kSulfur}));
        EXPECT_EQ(Slot("Sulfur-Treat_Disorder"), Ar({kRust}));
        dlg.UserPressEscape();
    });
    EXPECT_EQ(m_backend.GetOpened(), (std::vector<int>{IDD_DISEASE_SELECT, IDD_TREATMENT}));
}

// A second run first drops what the first concluded and chose.
TEST_F(DiseaseSelectTest, SecondTreatmentRunDropsTheFirstRunsResults) {
    // Copper treats mildew and blight alike, so one choice settles the first run. Button 2 chooses
    // and button 1 goes on to the programme.
    m_backend.Expect(IDD_ALTERNATIVES, [](CDialog& dlg) {
        Select(dlg, 1111, kMildew);
        Select(dlg, 1112, kCopper);
        Click(dlg, 2);
        Click(dlg, 1);
    });
    m_backend.Expect(IDD_TREATMENT, [](CDialog& dlg) {
        EXPECT_EQ(Items(dlg, 1107), Ar({kCopper}));
        Select(dlg, 1108, kAdviceDebris);
        dlg.UserPressEscape();
    });
    // The second script for the same dialog serves the second run. It expects neither the copper
    // nor the advice of the first.
    m_backend.Expect(IDD_TREATMENT, [](CDialog& dlg) {
        EXPECT_EQ(Items(dlg, 1107), Ar({kSulfur}));
        EXPECT_EQ(Items(dlg, 1108), Ar({kAdviceSpray}));
        dlg.UserPressEscape();
    });
    RunDiseaseSelect([&](CDialog& dlg) {
        Choose(dlg, {kMildew, kBlight});
        Click(dlg, CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM);
        EXPECT_EQ(Slot("Advices-Value"), Ar({kAdviceDebris}));

        // The chosen diseases have to be removed by hand: a new run drops the earlier conclusions,
        // but the confirmed diseases are its input and stay.
        Click(dlg, CDiseaseSelectDlg::IDC_REMOVE_ALL);
        Choose(dlg, {kRust});
        Click(dlg, CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM);
        EXPECT_EQ(Slot("Pesticide-PesticiedsName"), Ar({kSulfur}));
        EXPECT_EQ(Slot("Advices-Value"), Ar({kAdviceSpray}));
        // The first run's treatment slots stay, emptied.
        EXPECT_EQ(Slot("Mildew-Treated_By"), std::vector<std::string>{});
        // An empty list and not nullopt: the second run removed the values but kept the slot.
        EXPECT_EQ(Slot("Copper-Treat_Disorder"), std::vector<std::string>{});
        EXPECT_EQ(Slot("Rust-Treated_By"), Ar({kSulfur}));
        dlg.UserPressEscape();
    });
}

TEST_F(DiseaseSelectTest, HelpOpensTheManualAtItsAnchor) {
    m_backend.Expect(IDD_HELP, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetBrowser(1159).GetLocationURL(), "/crops/kb/help/user_manual.htm#D4");
        dlg.UserPressEnter();
    });
    RunDiseaseSelect([](CDialog& dlg) {
        Choose(dlg, {kRust});
        // Help opens on top of the screen and closes again before the click returns; the screen
        // and its chosen disease must come through unchanged.
        Click(dlg, 4);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_CHOSEN), Ar({kRust}));
        dlg.UserPressEscape();
    });
}

// Enters through the main screen instead of RunDiseaseSelect, which shows that its button passes
// on the document it was given. The full list of diseases could not come from an empty one.
TEST_F(DiseaseSelectTest, MainScreenTreatmentButtonOpensIt) {
    m_backend.Expect(CMainMenuDlg::IDD, [](CDialog& dlg) {
        Click(dlg, 1118);
        // Checked after the nested screen has closed, so the main screen is still open for its own
        // Escape.
        EXPECT_FALSE(dlg.IsEnded());
        dlg.UserPressEscape();
    });
    m_backend.Expect(IDD_DISEASE_SELECT, [](CDialog& dlg) {
        EXPECT_EQ(Items(dlg, CDiseaseSelectDlg::IDC_DISEASES), kAllDiseases)
            << "the main screen's document";
        dlg.UserPressEscape();
    });
    CMainMenuDlg main;
    // The dialog gets a plain pointer and the fixture keeps ownership. This path works without the
    // second document.
    main.SetDocuments(m_pDoc.get(), nullptr);
    main.DoModal();
    EXPECT_EQ(m_backend.GetOpened(), (std::vector<int>{CMainMenuDlg::IDD, IDD_DISEASE_SELECT}));
}

}  // namespace
}  // namespace TreatmentTest
