#include "TreatmentTestSupport.h"
#include "treatment/TreatmentDlg.h"

namespace TreatmentTest {
namespace {

using namespace TreatmentKb;

class TreatmentProgrammeTest : public CTreatmentFixture {
  protected:
    // Opens the programme screen over the current working memory.
    void Run(CScriptBackend::CScript script) {
        m_backend.Expect(IDD_TREATMENT, std::move(script));
        CTreatmentDlg dlg;
        dlg.m_pDoc = m_pDoc.get();
        dlg.DoModal();
    }

    // The chosen materials as OpenTreatmentScreens leaves them.
    void ChooseMaterials(std::initializer_list<const char*> listMaterials) {
        for (const char* pszMaterial : listMaterials) {
            AssignValue(*m_pDoc, "Pesticide", "PesticiedsName", Ar(pszMaterial));
        }
    }
};

TEST_F(TreatmentProgrammeTest, OpensWithMaterialsAndAdviceAndEmptyDetails) {
    Confirm({kRust, kMildew});
    ChooseMaterials({kSulfur, kCopper});
    Run([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), Ar("برنامج علاج آفات الفاصوليا"));
        EXPECT_EQ(Items(dlg, CTreatmentDlg::IDC_MATERIALS), Sorted(Ar({kSulfur, kCopper})));
        EXPECT_EQ(Items(dlg, CTreatmentDlg::IDC_ADVICE), Sorted(Ar({kAdviceSpray, kAdviceDebris})));
        EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_CONCENTRATION), "");
        EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_METHOD), "");
        EXPECT_TRUE(dlg.GetEdit(CTreatmentDlg::IDC_CONCENTRATION).IsReadOnly());
        EXPECT_TRUE(dlg.GetEdit(CTreatmentDlg::IDC_METHOD).IsReadOnly());
        EXPECT_EQ(dlg.GetListBox(CTreatmentDlg::IDC_TREATED_PESTS).GetCount(), 0);
        dlg.UserPressEscape();
    });
}

TEST_F(TreatmentProgrammeTest, NoAdviceLeavesTheListEmpty) {
    Confirm({kMite});
    ChooseMaterials({kAbamectin});
    EXPECT_EQ(Slot("Advices-Value"), std::nullopt);
    Run([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetListBox(CTreatmentDlg::IDC_ADVICE).GetCount(), 0);
        dlg.UserPressEscape();
    });
}

// A material listed twice shows the same texts and diseases from either line;
// the texts are the knowledge base's defaults, whatever working memory holds.
TEST_F(TreatmentProgrammeTest, MaterialShowsItsDefaultsAndTheConfirmedDiseasesItTreats) {
    Confirm({kRust, kAphid});
    ChooseMaterials({kSulfur, kSulfur});
    AssignValue(*m_pDoc, "Sulfur", "Concentration", "working memory");
    Run([](CDialog& dlg) {
        CListBox& materials = dlg.GetListBox(CTreatmentDlg::IDC_MATERIALS);
        ASSERT_EQ(materials.GetCount(), 2);
        for (int n : {0, 1}) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(materials.UserSelect(n));
            EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_CONCENTRATION),
                      Ar(kSulfurConcentration));
            EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_METHOD), Ar(kSulfurMethod));
            EXPECT_EQ(Items(dlg, CTreatmentDlg::IDC_TREATED_PESTS), Sorted(Ar({kRust, kAphid})));
        }
        auto& programme = static_cast<CTreatmentDlg&>(dlg);
        EXPECT_EQ(programme.m_strConcentration, Ar(kSulfurConcentration));
        EXPECT_EQ(programme.m_strMethod, Ar(kSulfurMethod));
        dlg.UserPressEscape();
    });
}

// Abamectin lacks both properties and claims the unconfirmed aphid as well; a
// caption without a concept shows nothing at all.
TEST_F(TreatmentProgrammeTest, MissingPropertiesOrConceptShowEmptyTexts) {
    Confirm({kRust, kMite});
    ChooseMaterials({kSulfur, kAbamectin, "مادة مجهولة"});
    Run([](CDialog& dlg) {
        Select(dlg, CTreatmentDlg::IDC_MATERIALS, kSulfur);
        Select(dlg, CTreatmentDlg::IDC_MATERIALS, kAbamectin);
        EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_CONCENTRATION), "");
        EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_METHOD), "");
        EXPECT_EQ(Items(dlg, CTreatmentDlg::IDC_TREATED_PESTS), Ar({kMite}))
            << "only confirmed diseases";
        Select(dlg, CTreatmentDlg::IDC_MATERIALS, "مادة مجهولة");
        EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_CONCENTRATION), "");
        EXPECT_EQ(dlg.GetListBox(CTreatmentDlg::IDC_TREATED_PESTS).GetCount(), 0);
        dlg.UserPressEscape();
    });
}

// Selecting an advice leaves it alone in "Advices-Value", runs
// "IsRecommendedWhen" and lists the confirmed diseases it concerns; selected
// again it gives the same list. The advice list keeps every item.
TEST_F(TreatmentProgrammeTest, AdviceSelectedTwiceListsTheSameDiseases) {
    Confirm({kRust, kMildew});
    ChooseMaterials({kSulfur});
    Run([&](CDialog& dlg) {
        Select(dlg, CTreatmentDlg::IDC_MATERIALS, kSulfur);
        for (int nTime : {1, 2}) {
            SCOPED_TRACE(nTime);
            Select(dlg, CTreatmentDlg::IDC_ADVICE, kAdviceSpray);
            // Blight is associated but not confirmed.
            EXPECT_EQ(Items(dlg, CTreatmentDlg::IDC_TREATED_PESTS), Sorted(Ar({kRust, kMildew})));
            EXPECT_EQ(Slot("Advices-Value"), Ar({kAdviceSpray}));
            EXPECT_EQ(Slot("Advices-AssociatedDisorder"), Ar({kRust, kMildew, kBlight}));
        }
        EXPECT_EQ(dlg.GetListBox(CTreatmentDlg::IDC_ADVICE).GetCount(), 2);
        EXPECT_EQ(dlg.GetDlgItemText(CTreatmentDlg::IDC_CONCENTRATION), Ar(kSulfurConcentration))
            << "an advice leaves the material's texts";

        Select(dlg, CTreatmentDlg::IDC_ADVICE, kAdviceDebris);
        EXPECT_EQ(Items(dlg, CTreatmentDlg::IDC_TREATED_PESTS), Ar({kMildew}));
        // The treated list belongs to the last selection, a material again.
        Select(dlg, CTreatmentDlg::IDC_MATERIALS, kSulfur);
        EXPECT_EQ(Items(dlg, CTreatmentDlg::IDC_TREATED_PESTS), Ar({kRust}));
        dlg.UserPressEscape();
    });
    EXPECT_EQ(Slot("Advices-Value"), Ar({kAdviceDebris})) << "the last advice stays";
}

// Help is button 2 here: its own handler, and Escape never opens it.
TEST_F(TreatmentProgrammeTest, HelpButtonAndEscape) {
    Confirm({kRust});
    m_backend.Expect(IDD_HELP, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetBrowser(1159).GetLocationURL(), "/crops/kb/help/user_manual.htm#D3");
        dlg.UserPressEnter();
    });
    Run([](CDialog& dlg) {
        Click(dlg, 2);
        EXPECT_FALSE(dlg.IsEnded());
        ASSERT_TRUE(dlg.UserPressEscape());
        EXPECT_TRUE(dlg.IsEnded());
    });
    Run([](CDialog& dlg) { Click(dlg, 1); });  // "خروج"
    EXPECT_EQ(m_backend.GetOpened(), (std::vector<int>{IDD_TREATMENT, IDD_HELP, IDD_TREATMENT}));
}

// Every list box of the three screens sorts its items.
TEST(TreatmentTemplates, ListBoxesAreSorted) {
    const struct {
        int nDialog;
        std::vector<int> listBoxes;
    } screens[] = {
        {IDD_DISEASE_SELECT, {1127, 1125, 1124}},
        {IDD_ALTERNATIVES, {1111, 1112, 1108}},
        {IDD_TREATMENT, {1107, 1108, 1109}},
    };
    for (const auto& s : screens) {
        CDialog dlg(s.nDialog);
        ASSERT_TRUE(dlg.IsTemplateValid()) << s.nDialog << ": " << dlg.GetTemplateError();
        for (int nID : s.listBoxes) {
            EXPECT_TRUE(dlg.GetListBox(nID).GetTemplate().bSort) << s.nDialog << "/" << nID;
        }
    }
}

// The arrows keep their exact texts; the right-to-left screens show them as
// they are, pointing from the list on the right to the list on the left.
TEST(TreatmentTemplates, ArrowTextsAndDefaultButton) {
    CDialog select(IDD_DISEASE_SELECT);
    EXPECT_EQ(select.GetDlgItemText(1126), "<");
    EXPECT_EQ(select.GetDlgItemText(1157), ">");
    EXPECT_EQ(select.GetDlgItemText(1129), "<<");
    EXPECT_EQ(select.GetDlgItemText(1158), ">>");
    EXPECT_TRUE(select.GetButton(1128).GetTemplate().bDisabled);
    CDialog alternatives(IDD_ALTERNATIVES);
    EXPECT_EQ(alternatives.GetDlgItemText(2), "<<");
    EXPECT_EQ(alternatives.GetDlgItemText(3), ">>");
    EXPECT_TRUE(alternatives.GetButton(1).GetTemplate().bDefault);
}

}  // namespace
}  // namespace TreatmentTest
