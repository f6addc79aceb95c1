// The printed treatment programme: what it holds for a consultation with two
// materials and advice, and what the print button hands to the platform.
#include "TreatmentTestSupport.h"
#include "engine/Clock.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "treatment/TreatmentDlg.h"
#include "treatment/TreatmentReport.h"

namespace TreatmentTest {
namespace {

using namespace TreatmentKb;
using Strings = std::vector<std::string>;

// Reaches the report in two ways: Build() calls the builder directly with fixed arguments, while
// PrintFromScreen() goes through the dialog and its print button. Both read the working memory
// that TwoMaterials() sets up, so that has to run first.
class TreatmentReportTest : public CTreatmentFixture {
  protected:
    // Rust and mildew confirmed, sulfur and copper chosen, the advice the
    // knowledge base recommends for them.
    void TwoMaterials() {
        Confirm({kRust, kMildew});
        // The materials are assigned by hand because no alternatives screen runs here, and copper
        // is only one of mildew's two alternatives.
        AssignValue(*m_pDoc, "Pesticide", "PesticiedsName", Ar(kSulfur));
        AssignValue(*m_pDoc, "Pesticide", "PesticiedsName", Ar(kCopper));
    }

    CTreatmentReport Build() {
        // Sulfur is passed twice to show that the builder drops repeats, and the date is fixed so
        // that the result does not depend on the clock.
        return BuildTreatmentReport(*m_pDoc, Ar({kSulfur, kCopper, kSulfur}),
                                    Ar({kAdviceSpray, kAdviceDebris}), CDateTime{2026, 10, 31});
    }

    // Runs the programme screen, selects an advice, presses "طباعة".
    void PrintFromScreen() {
        m_backend.Expect(IDD_TREATMENT, [](CDialog& dlg) {
            // An advice is selected before printing so that the tests can tell whether the print
            // disturbs that selection.
            Select(dlg, CTreatmentDlg::IDC_ADVICE, kAdviceDebris);
            Click(dlg, CTreatmentDlg::IDC_PRINT);
            dlg.UserPressEscape();
        });
        // The dialog is opened directly, without OpenTreatmentScreens, so mildew's two
        // alternatives bring up no choice screen. The document must be set before DoModal.
        CTreatmentDlg dlg;
        dlg.m_pDoc = m_pDoc.get();
        dlg.DoModal();
    }
};

TEST_F(TreatmentReportTest, HoldsEachMaterialAndAdviceWithTheConfirmedPestsTheyConcern) {
    TwoMaterials();
    const CTreatmentReport report = Build();
    EXPECT_EQ(report.strDate, "31/10/2026");
    EXPECT_EQ(report.listConfirmed, Ar({kRust, kMildew}));
    ASSERT_EQ(report.listMaterials.size(), 2u) << "a material listed twice is printed once";
    // Materials keep the order in which they were passed, each at its first occurrence: sulfur,
    // copper, sulfur gives sulfur, copper.
    EXPECT_EQ(report.listMaterials[0].strName, Ar(kSulfur));
    EXPECT_EQ(report.listMaterials[0].strConcentration, Ar(kSulfurConcentration));
    EXPECT_EQ(report.listMaterials[0].strMethod, Ar(kSulfurMethod));
    // Sulfur is also an alternative for the aphid, which is not confirmed and so is not listed.
    EXPECT_EQ(report.listMaterials[0].listPests, Ar({kRust}));
    EXPECT_EQ(report.listMaterials[1].strName, Ar(kCopper));
    EXPECT_EQ(report.listMaterials[1].listPests, Ar({kMildew})) << "blight is not confirmed";
    ASSERT_EQ(report.listAdvice.size(), 2u);
    EXPECT_EQ(report.listAdvice[0].strText, Ar(kAdviceSpray));
    // This advice is associated with rust, mildew and blight; blight drops out because it is not
    // confirmed.
    EXPECT_EQ(report.listAdvice[0].listPests, Ar({kRust, kMildew}));
    EXPECT_EQ(report.listAdvice[1].listPests, Ar({kMildew}));
    EXPECT_TRUE(report.listSymptoms.empty()) << "the screens' own slots are no symptoms";
    EXPECT_TRUE(report.strSowingDate.empty());
    EXPECT_TRUE(report.strPlantAge.empty());
    EXPECT_FALSE(report.strNotice.empty());
}

TEST_F(TreatmentReportTest, LeavesTheAdviceSlotsAsTheScreenHadThem) {
    TwoMaterials();
    // Brings the advice slots into the state the screen leaves after a selection: one advice
    // alone, and the disorders concluded from it.
    RemoveValues(*m_pDoc, "Advices", "Value");
    AssignValue(*m_pDoc, "Advices", "Value", Ar(kAdviceDebris));
    RunInference(*m_pDoc, "IsRecommendedWhen");
    // Taken before Build(), which reports on two advices. Had it left its own working values
    // behind, the slots would differ from these.
    const auto value = Slot("Advices-Value");
    const auto disorders = Slot("Advices-AssociatedDisorder");
    Build();
    EXPECT_EQ(Slot("Advices-Value"), value);
    EXPECT_EQ(Slot("Advices-AssociatedDisorder"), disorders);
}

TEST_F(TreatmentReportTest, ReadsTheSowingDateAgeAndRecordedSymptoms) {
    TwoMaterials();
    CConcept* pPlant = nullptr;
    // Has to be fatal, because the pointer is used below to attach the new property.
    ASSERT_TRUE(m_pDoc->m_mapConcepts.Lookup("disorders", pPlant));
    // A symptom property of the grower's: allowed values, and no rule concludes it.
    auto* pSpots = m_pDoc->MakeObject<CProperty>();
    pSpots->m_strName = "spots";
    pSpots->m_strCaption = Ar("البقع");
    (*m_pDoc).ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetPropertyType(*pSpots, "Multi-Value"); });
    pSpots->m_mapAllowedValues.SetAt(Ar("بثرات بنية"), "");
    // The map key must be the same name that AssignValue uses below to find the property.
    pPlant->m_mapProperties.SetAt("spots", pSpots);
    AssignValue(*m_pDoc, "disorders", "spots", Ar("بثرات بنية"));
    // This text is not among the allowed values, so the report has to leave it out.
    AssignValue(*m_pDoc, "disorders", "spots", Ar("ليست من القيم"));
    // The report strips the stored notation: "#1/9/2026#" is shown as "1/9/2026", and the age
    // "60.00" as "60".
    AssignValue(*m_pDoc, "plant", "sowing_date", "#1/9/2026#");
    AssignValue(*m_pDoc, "plant", "age", "60.00");

    CTreatmentReport report = Build();
    ASSERT_EQ(report.listSymptoms.size(), 1u) << "only the allowed values";
    EXPECT_EQ(report.listSymptoms[0].strElement, pPlant->m_strCaption);
    EXPECT_EQ(report.listSymptoms[0].strProperty, Ar("البقع"));
    EXPECT_EQ(report.listSymptoms[0].strValue, Ar("بثرات بنية"));
    EXPECT_EQ(report.strSowingDate, "1/9/2026");
    EXPECT_EQ(report.strPlantAge, "60");

    // In the order the grower recorded them, not the knowledge base's.
    pSpots->m_mapAllowedValues.SetAt(Ar("ثقوب"), "");
    AssignValue(*m_pDoc, "disorders", "spots", Ar("ثقوب"));
    // This value was assigned last but is recorded first, so the expected order can come only from
    // this list and not from the slot. Each entry pairs a "concept-property" name with a value.
    m_pDoc->m_listRecordOrder = {{"disorders-spots", Ar("ثقوب")},
                                 {"disorders-spots", Ar("بثرات بنية")}};
    report = Build();
    ASSERT_EQ(report.listSymptoms.size(), 2u);
    EXPECT_EQ(report.listSymptoms[0].strValue, Ar("ثقوب"));
    EXPECT_EQ(report.listSymptoms[1].strValue, Ar("بثرات بنية"));
}

TEST_F(TreatmentReportTest, HtmlEscapesTheKnowledgeBaseTexts) {
    CTreatmentReport report;
    report.strTitle = "T";
    // The report is filled by hand, so every text field of the material can carry characters that
    // HTML reserves, both kinds of quote included.
    report.listMaterials.push_back({"<script>&", "1 < 2", "\"a\" 'b'", {}});
    report.listAdvice.push_back({"<b>", {"x>y"}});
    const std::string strHtml = TreatmentReportHtml(report);
    EXPECT_EQ(strHtml.find("<script>"), std::string::npos);
    // Searches for a doubled tag, because a single one could be the report's own markup around the
    // advice.
    EXPECT_EQ(strHtml.find("<b><b>"), std::string::npos);
    for (const char* psz :
         {"&lt;script&gt;&amp;", "1 &lt; 2", "&quot;a&quot; &#39;b&#39;", "&lt;b&gt;", "x&gt;y"}) {
        // The ampersand must be escaped once only: "<script>&" becomes "&lt;script&gt;&amp;", with
        // the entities themselves left intact.
        EXPECT_NE(strHtml.find(psz), std::string::npos) << psz;
    }
    EXPECT_NE(strHtml.find("dir=\"rtl\""), std::string::npos);
}

TEST_F(TreatmentReportTest, PrintButtonHandsThePlatformTheReportAndKeepsWorkingMemory) {
    TwoMaterials();
    PrintFromScreen();
    ASSERT_EQ(m_backend.GetPrintJobs().size(), 1u);
    const CPrintJob& job = m_backend.GetPrintJobs()[0];
    EXPECT_EQ(job.strTitle, Ar("برنامج علاج آفات الفاصوليا"));
    for (const char* psz : {kSulfur, kCopper, kSulfurConcentration, kSulfurMethod, kRust, kMildew,
                            kAdviceSpray, kAdviceDebris}) {
        // None of these texts contains a character that gets escaped, so each can be searched for
        // in its stored bytes.
        EXPECT_NE(job.strHtml.find(Ar(psz)), std::string::npos) << psz;
    }
    // Copper also treats blight and the spraying advice is associated with it, so its name would
    // appear if unconfirmed diseases were not filtered out.
    EXPECT_EQ(job.strHtml.find(Ar(kBlight)), std::string::npos);
    // The selection made before printing still stands.
    EXPECT_EQ(Slot("Advices-Value"), Strings{Ar(kAdviceDebris)});
    // Mildew alone matches the selected advice. Had the report's work on the other advice stayed
    // behind, rust and blight would be here too.
    EXPECT_EQ(Slot("Advices-AssociatedDisorder"), Strings{Ar(kMildew)});
    EXPECT_TRUE(m_backend.GetMessages().empty());
}

TEST_F(TreatmentReportTest, AFailedPrintIsToldToTheGrower) {
    TwoMaterials();
    // The result must be set before the screen runs, since the print happens inside its script.
    m_backend.SetPrintResult(EPrintResult::Failed);
    PrintFromScreen();
    ASSERT_EQ(m_backend.GetMessages().size(), 1u);
    // Without this the message from the failed print would still be counted in the check on the
    // cancelled one.
    m_backend.ClearMessages();
    m_backend.SetPrintResult(EPrintResult::Cancelled);
    PrintFromScreen();
    EXPECT_TRUE(m_backend.GetMessages().empty()) << "closing the print dialog is no failure";
}

}  // namespace
}  // namespace TreatmentTest
