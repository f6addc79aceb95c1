/*
 * Drives the alternatives screen through a scripted dialog backend and checks what each choice
 * leaves in the chosen-materials slot of working memory. A test confirms some diseases, queues a
 * script for each screen it expects, and then calls OpenTreatmentScreens, which opens the screens
 * and so runs the scripts. While the alternatives dialog is open its script compares three things
 * that must stay in step: the waiting diseases, the chosen list and the slot. The programme script
 * that follows checks which materials were carried over.
 */
#include "TreatmentTestSupport.h"
#include "treatment/AlternativesDlg.h"
#include "treatment/CountMaterials.h"
#include "treatment/OpenTreatmentScreens.h"

namespace TreatmentTest {
namespace {

using namespace TreatmentKb;

// Concept and property joined by a hyphen, the form Slot() takes. The spelling is that of the
// property itself, so correcting it here would make the lookups miss.
const std::string kChosenSlot = "Pesticide-PesticiedsName";

using AlternativesTest = CTreatmentFixture;

// Chooses the material for the disease on the alternatives screen.
void ChooseFor(CDialog& dlg, const char* pszDisease, const char* pszMaterial) {
    // The disease has to be selected first: that selection fills the alternatives list, which is
    // empty when the screen opens and again after each accepted choice.
    Select(dlg, CAlternativesDlg::IDC_TREATED_PESTS, pszDisease);
    Select(dlg, CAlternativesDlg::IDC_ALTERNATIVES, pszMaterial);
    Click(dlg, CAlternativesDlg::IDC_CHOOSE);
}

void GiveUp(CDialog& dlg, const char* pszMaterial) {
    // Works from the chosen list alone, so no disease needs to be selected, and none may be left
    // to select.
    Select(dlg, CAlternativesDlg::IDC_CHOSEN, pszMaterial);
    Click(dlg, CAlternativesDlg::IDC_GIVE_UP);
}

// The programme screen's materials, then closed.
CScriptBackend::CScript ExpectMaterials(std::vector<std::string> listMaterials) {
    // The expected list is sorted because the list box sorts its items. It is moved into the
    // lambda so that the script still owns it when the dialog opens later. The comparison is
    // exact, so a missing, extra or doubled material fails.
    return [listMaterials = Sorted(std::move(listMaterials))](CDialog& dlg) {
        EXPECT_EQ(Items(dlg, 1107), listMaterials);
        dlg.UserPressEscape();
    };
}

// The count comes with a side effect: a disease with exactly one material has it put into the
// chosen slot. Rust returns 1 twice but adds sulfur once, mildew returns 2 and adds nothing, and a
// missing slot or concept counts as 0.
TEST_F(AlternativesTest, CountMaterialsAddsASingleMaterialOnce) {
    Confirm({kRust, kMildew});
    EXPECT_EQ(CountMaterials(*m_pDoc, Ar(kRust)), 1u);
    EXPECT_EQ(CountMaterials(*m_pDoc, Ar(kRust)), 1u);
    EXPECT_EQ(CountMaterials(*m_pDoc, Ar(kMildew)), 2u);
    EXPECT_EQ(CountMaterials(*m_pDoc, Ar(kWilt)), 0u) << "no Treated_By slot";
    EXPECT_EQ(CountMaterials(*m_pDoc, Ar("لا يوجد")), 0u) << "no concept";
    EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur}));
}

// Nothing to choose: the programme opens straight away with the single materials.
TEST_F(AlternativesTest, SingleMaterialsNeedNoChoice) {
    // Rust brings sulfur and the mite abamectin. Wilt has no material, which must neither open the
    // alternatives screen nor block the programme. The mite is reached through two
    // classifications, yet its material is expected once.
    Confirm({kRust, kMite, kWilt});
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kSulfur, kAbamectin})));
    OpenTreatmentScreens(*m_pDoc);
    EXPECT_EQ(m_backend.GetOpened(), std::vector<int>{IDD_TREATMENT});
    EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur, kAbamectin}));
}

// Only confirmed diseases count: a disease nobody confirmed keeps a material
// in its "Treated_By" slot, and that material stays out of the programme.
TEST_F(AlternativesTest, UnconfirmedDiseaseWithALeftoverMaterialAddsNothing) {
    Confirm({kRust});
    // One leftover value would be added automatically if the mite were counted, while blight's two
    // below would open the alternatives screen. The two diseases therefore cover both ways in
    // which an unconfirmed disease could leak in.
    AssignValue(*m_pDoc, "Mite", "Treated_By", Ar(kAbamectin));
    AssignValue(*m_pDoc, "Blight", "Treated_By", Ar(kCopper));
    AssignValue(*m_pDoc, "Blight", "Treated_By", Ar(kMancozeb80));
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kSulfur})));
    OpenTreatmentScreens(*m_pDoc);
    EXPECT_EQ(m_backend.GetOpened(), std::vector<int>{IDD_TREATMENT}) << "no choice for blight";
    EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur}));
}

TEST_F(AlternativesTest, OpensWithTheDiseasesThatNeedAChoice) {
    Confirm({kRust, kMildew, kBlight, kAphid});
    m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), Ar("شاشة إختيار البدائل  المعالجة"));
        // Rust is missing because its single material was taken automatically; the other three
        // have two materials each.
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_TREATED_PESTS),
                  Sorted(Ar({kMildew, kBlight, kAphid})));
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_ALTERNATIVES).GetCount(), 0);
        // Empty although the slot already holds sulfur: the chosen list shows what is picked on
        // this screen, not what was added automatically.
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_CHOSEN).GetCount(), 0);
        EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur})) << "the automatic one in memory only";
        Select(dlg, CAlternativesDlg::IDC_TREATED_PESTS, kAphid);
        // Sulfur is still offered for the aphid even though rust has already brought it into the
        // slot.
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_ALTERNATIVES),
                  Sorted(Ar({kSulfur, kImidacloprid})));
        Select(dlg, CAlternativesDlg::IDC_TREATED_PESTS, kBlight);
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_ALTERNATIVES),
                  Sorted(Ar({kCopper, kMancozeb80})));
        // Blight's alternatives are listed at this point but none is highlighted, so the button
        // has no material to take. The checks below expect both list and slot unchanged after the
        // two clicks.
        Click(dlg, CAlternativesDlg::IDC_CHOOSE);  // nothing selected
        Click(dlg, CAlternativesDlg::IDC_GIVE_UP);
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_CHOSEN).GetCount(), 0);
        EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur}));
        // Next is accepted while all three diseases still wait, so the programme opens with sulfur
        // only.
        Click(dlg, CAlternativesDlg::IDC_NEXT);
    });
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kSulfur})));
    OpenTreatmentScreens(*m_pDoc);
}

// A material that treats two waiting diseases takes both off the list; giving
// it up brings them back. Refilling never adds rust's sulfur a second time.
TEST_F(AlternativesTest, SharedMaterialTakesBothDiseasesAndGivesThemBack) {
    Confirm({kRust, kMildew, kBlight});
    m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
        // Copper is an alternative for blight as well as mildew, so this one choice empties the
        // waiting list.
        ChooseFor(dlg, kMildew, kCopper);
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_TREATED_PESTS).GetCount(), 0);
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_ALTERNATIVES).GetCount(), 0)
            << "emptied after a choice";
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_CHOSEN), Ar({kCopper}));
        // Compared unsorted: sulfur comes first because it was added before the screen opened, and
        // copper is appended after it.
        EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur, kCopper}));

        GiveUp(dlg, kCopper);
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_TREATED_PESTS), Sorted(Ar({kMildew, kBlight})));
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_CHOSEN).GetCount(), 0);
        EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur})) << "the slot stays, sulfur once";
        Click(dlg, CAlternativesDlg::IDC_NEXT);
    });
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kSulfur})));
    OpenTreatmentScreens(*m_pDoc);
}

// The duplicate test is the chosen list's prefix search: "mancozeb" begins the
// chosen "mancozeb 80%" and is refused; the other way round both are taken.
TEST_F(AlternativesTest, PrefixOfAChosenCaptionIsRefusedTheLongerOneAccepted) {
    Confirm({kMildew, kBlight});
    m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
        // Blight leaves the list, but mildew stays because its own alternatives are copper and
        // plain mancozeb, not the 80% one.
        ChooseFor(dlg, kBlight, kMancozeb80);
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_TREATED_PESTS), Ar({kMildew}));
        ChooseFor(dlg, kMildew, kMancozeb);
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_CHOSEN), Ar({kMancozeb80}));
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_TREATED_PESTS), Ar({kMildew}));
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_ALTERNATIVES), Sorted(Ar({kCopper, kMancozeb})))
            << "a refused choice changes nothing";
        EXPECT_EQ(Slot(kChosenSlot), Ar({kMancozeb80}));
        // Mildew is still waiting after the refused choice, so the programme has only the material
        // chosen for blight.
        Click(dlg, CAlternativesDlg::IDC_NEXT);
    });
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kMancozeb80})));
    OpenTreatmentScreens(*m_pDoc);

    // The second run has to start from an empty chosen slot, since choosing appends a material
    // even when the slot already holds it.
    Confirm({kMildew, kBlight});
    m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
        // With the shorter caption chosen first, a prefix search for the longer one finds nothing,
        // so the second choice goes through.
        ChooseFor(dlg, kMildew, kMancozeb);
        ChooseFor(dlg, kBlight, kMancozeb80);
        EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_CHOSEN), Sorted(Ar({kMancozeb, kMancozeb80})));
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_TREATED_PESTS).GetCount(), 0);
        Click(dlg, CAlternativesDlg::IDC_NEXT);
    });
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kMancozeb, kMancozeb80})));
    OpenTreatmentScreens(*m_pDoc);
}

// Sulfur came automatically for rust; chosen again for the aphid it is
// appended a second time, and giving it up removes one of the two.
TEST_F(AlternativesTest, AutomaticMaterialChosenAgainIsAppendedTwice) {
    Confirm({kRust, kAphid});
    m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
        // The duplicate test looks at the chosen list, which is still empty here, and not at the
        // slot, so sulfur is accepted although rust already brought it.
        ChooseFor(dlg, kAphid, kSulfur);
        EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur, kSulfur}));
        GiveUp(dlg, kSulfur);
        EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur}));
        // Selecting the aphid again works only because giving sulfur up put the disease back on
        // the waiting list, even though the slot still held rust's sulfur.
        ChooseFor(dlg, kAphid, kSulfur);
        Click(dlg, CAlternativesDlg::IDC_NEXT);
    });
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kSulfur, kSulfur})));
    OpenTreatmentScreens(*m_pDoc);
}

// Escape (or the close box) closes without a choice and the programme still
// follows; "<<" is button 2, yet Escape never chooses.
TEST_F(AlternativesTest, ClosingWithoutAChoiceStillLeadsToTheProgramme) {
    Confirm({kRust, kAphid});
    m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
        Select(dlg, CAlternativesDlg::IDC_TREATED_PESTS, kAphid);
        // An alternative is left highlighted on purpose: if Escape acted as button 2, imidacloprid
        // would turn up in the chosen list and in the programme.
        Select(dlg, CAlternativesDlg::IDC_ALTERNATIVES, kImidacloprid);
        ASSERT_TRUE(dlg.UserPressEscape());
        EXPECT_TRUE(dlg.IsEnded());
        EXPECT_EQ(dlg.GetListBox(CAlternativesDlg::IDC_CHOSEN).GetCount(), 0);
    });
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kSulfur})));
    OpenTreatmentScreens(*m_pDoc);
    EXPECT_EQ(Slot(kChosenSlot), Ar({kSulfur}));
    EXPECT_EQ(m_backend.GetOpened(), (std::vector<int>{IDD_ALTERNATIVES, IDD_TREATMENT}));
}

// Enter on an alternative chooses it, as "<<" does, and never ends the screen;
// a double-click and Space do the same. Enter elsewhere presses "التالى", the
// default button.
TEST_F(AlternativesTest, EnterSpaceOrDoubleClickOnAnAlternativeChoosesIt) {
    // Each action relies on the alternatives list having the focus and a selected item. A failed
    // ASSERT_TRUE returns from its own lambda only, so the script goes on to its later checks.
    const std::function<void(CDialog&)> choices[] = {
        [](CDialog& dlg) { ASSERT_TRUE(dlg.UserPressEnter()); },
        [](CDialog& dlg) {
            ASSERT_TRUE(dlg.UserPressKey(CAlternativesDlg::IDC_ALTERNATIVES, EKey::Space));
        },
        [](CDialog& dlg) {
            // Item 0 is copper, because the list is sorted and copper comes before mancozeb.
            ASSERT_TRUE(dlg.GetListBox(CAlternativesDlg::IDC_ALTERNATIVES).UserDoubleClick(0));
        },
    };
    for (const auto& choose : choices) {
        Confirm({kMildew});
        m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
            EXPECT_TRUE(dlg.GetButton(CAlternativesDlg::IDC_NEXT).GetTemplate().bDefault);
            Select(dlg, CAlternativesDlg::IDC_TREATED_PESTS, kMildew);
            Select(dlg, CAlternativesDlg::IDC_ALTERNATIVES, kCopper);  // the focus is on it
            choose(dlg);
            EXPECT_FALSE(dlg.IsEnded());
            EXPECT_EQ(Items(dlg, CAlternativesDlg::IDC_CHOSEN), Ar({kCopper}));
            dlg.UserFocus(CAlternativesDlg::IDC_CHOSEN);
            // Enter on the chosen list does not reach the default button. The programme below
            // still expects copper, so the key does not give the material up either.
            ASSERT_TRUE(dlg.UserPressEnter());
            EXPECT_FALSE(dlg.IsEnded()) << "Enter on the chosen list";
            // Help is the last stop in the tab order, so Tab moves on to the first, the list of
            // waiting diseases.
            ASSERT_TRUE(dlg.UserPressKey(CAlternativesDlg::IDC_HELP, EKey::Tab));
            EXPECT_EQ(dlg.GetFocusID(), CAlternativesDlg::IDC_TREATED_PESTS) << "Tab wraps";
            dlg.UserFocus(CAlternativesDlg::IDC_GIVE_UP);
            ASSERT_TRUE(dlg.UserPressKey(CAlternativesDlg::IDC_NEXT, EKey::Enter));
            EXPECT_TRUE(dlg.IsEnded());
            EXPECT_EQ(dlg.GetResult(), IDOK);
        });
        m_backend.Expect(IDD_TREATMENT, ExpectMaterials(Ar({kCopper})));
        OpenTreatmentScreens(*m_pDoc);
    }
}

TEST_F(AlternativesTest, HelpOpensTheManualAtItsAnchor) {
    Confirm({kMildew});
    m_backend.Expect(IDD_ALTERNATIVES, [&](CDialog& dlg) {
        // The help button opens a second dialog while this one stays open, so the script can carry
        // on and press Next afterwards.
        Click(dlg, 4);
        EXPECT_FALSE(dlg.IsEnded());
        Click(dlg, CAlternativesDlg::IDC_NEXT);
    });
    m_backend.Expect(IDD_HELP, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetBrowser(1159).GetLocationURL(), "/crops/kb/help/user_manual.htm#D2");
        dlg.UserPressEnter();
    });
    // Mildew has two alternatives and none was chosen, so nothing was added automatically and the
    // list is empty.
    m_backend.Expect(IDD_TREATMENT, ExpectMaterials({}));
    OpenTreatmentScreens(*m_pDoc);
}

}  // namespace
}  // namespace TreatmentTest
