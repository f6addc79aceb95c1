// "لماذا؟" on the pest lists: what the explanation says in both phases, and
// that asking changes nothing and keeps the compiled conditions in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "DiagnosisFixture.h"
#include "diagnosis/DiagnosisIds.h"
#include "diagnosis/ExplanationDlg.h"
#include "engine/CompiledCondition.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/ZenkorDoc.h"

namespace {

using Grower::Choose;
using Grower::DeleteRow;
using Grower::Items;
using Grower::Rows;
using Grower::Select;
using Strings = std::vector<std::string>;

// The tests record symptoms, ask "لماذا؟" about a pest and compare the dialog's text with the
// rules that fired. The helpers copy what the explanation shows, and take a snapshot of the
// document and the firing count to prove that asking has no side effects.
class ExplainTest : public ::testing::Test, public CDiagnosisFixture {
  protected:
    ExplainTest() {
        // Besides the fixture's rules: the weather "رطب" also predicts the
        // rust, the plant's age alone predicts the mold, and holes on the
        // leaves confirm the rust on their own.
        CCluster* pPredict = nullptr;
        // The cluster names are lookup keys and have to match the stored spelling exactly,
        // "pridect" included.
        CCluster* pConfirm = nullptr;
        Kb().Doc().m_mapClusters.Lookup("pridect", pPredict);
        Kb().Doc().m_mapClusters.Lookup("Confirm", pConfirm);
        Kb().Rule(*pPredict, "rust_weather", "@weather.state==\"" + Ar("رطب") + "\"",
                  "@disorders.suspected=\"" + Ar("الصدأ") + "\";");
        // This threshold explains the ages used below: at 60 days the mold is always predicted
        // beside the rust, at 30 days the rust stands alone.
        Kb().Rule(*pPredict, "mold_age", "@plant.age>50",
                  "@disorders.suspected=\"" + Ar("العفن") + "\";");
        // Gives the rust a second, independent way to be confirmed, so that one support can be
        // deleted while the pest stays confirmed.
        Kb().Rule(*pConfirm, "rust_holes", "@leaves.spots==\"" + Ar("ثقوب") + "\"",
                  "@disorders.confirmed=\"" + Ar("الصدأ") + "\";");
    }

    // Copies of the dialog's texts, because the dialog is closed before a test looks at them.
    struct CSeen {
        std::string strPest;
        Strings listReasons;
        Strings listSigns;
    };
    // Right click on the pest in the list, "لماذا؟", read the dialog, close it.
    CSeen AskWhy(CListBox& list, const std::string& strPest) {
        CSeen seen;
        // EXPECT is used throughout because gtest's ASSERT macros cannot return from a function
        // that has a value to return.
        EXPECT_TRUE(Select(list, strPest));
        // Queued before the menu entry is chosen, because the dialog runs inside that call.
        // Capturing seen by reference works for the same reason: it is still alive then.
        m_backend.Expect(CExplanationDlg::IDD, [&seen](CDialog& why) {
            seen.strPest = why.GetDlgItemText(CExplanationDlg::IDC_PEST);
            seen.listReasons = Items(why.GetListBox(CExplanationDlg::IDC_REASONS));
            seen.listSigns = Items(why.GetListBox(CExplanationDlg::IDC_SIGNS));
            why.GetButton(IDOK).UserClick();
        });
        EXPECT_EQ(list.GetContextMenu(), Strings{Diagnosis::WhyEntry()});
        EXPECT_TRUE(list.UserChooseMenuEntry(0));
        // If the dialog had not opened, seen would be empty; this tells that apart from an
        // explanation without lines.
        EXPECT_EQ(m_backend.PendingCount(), 0) << "the explanation did not open";
        return seen;
    }

    // Everything asking might disturb: working memory and the offered elements.
    std::string Snapshot() {
        std::string text;
        // Writes each slot as key=value,value,; so that a changed, added or removed value changes
        // the text. A slot without values still leaves its key.
        for (const auto& [strKey, pObject] : *Doc().m_pWorkingMemory) {
            text += strKey + "=";
            for (const std::string& strValue : Slot(strKey).value_or(Strings{}))
                text += strValue + ",";
            text += ";";
        }
        // Goes down to the single allowed values, since an element could keep its name and still
        // lose something it offers.
        for (const auto& [strName, pObject] : Doc().m_mapAskable) {
            const auto* pCopy = static_cast<const CConcept*>(pObject);
            for (const auto& [strProperty, pProperty] : pCopy->m_mapProperties) {
                for (const auto& [strValue, strText] :
                     static_cast<const CProperty*>(pProperty)->m_mapAllowedValues)
                    text += strName + "." + strProperty + ":" + strValue + ";";
            }
        }
        return text;
    }

    static std::string Symptom(const char* pszElement, const char* pszProperty,
                               const char* pszValue) {
        // Builds a line the way the dialog words it: element - property: value.
        return Ar(pszElement) + " - " + Ar(pszProperty) + ": " + Ar(pszValue);
    }

    std::size_t CompiledFirings() {
        // The count keeps growing over the view's life, so tests compare it before and after a
        // step. The cast to a reference throws if the first view is of another type.
        return dynamic_cast<CInterpreterView&>(*Doc().GetFirstView())
            .GetCompiledConditions()
            .GetCompiledFirings();
    }
};

TEST_F(ExplainTest, APestPredictedByTwoRulesListsBothAndSaysWhatTheGrowerDidNotRecord) {
    RunScreen(SownDaysAgo(60), [this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
        ASSERT_TRUE(Choose(dlg, Ar("الطقس"), Ar("الجو"), Ar("رطب")));
        // The rust appears once although two rules predict it. The mold is there because 60 is
        // above the 50 of "mold_age".
        ASSERT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("الصدأ"), Ar("العفن")}));
        const std::string strBefore = Snapshot();
        const std::size_t nCompiledBefore = CompiledFirings();

        CSeen rust = AskWhy(dlg.m_wndExpected, Ar("الصدأ"));
        EXPECT_EQ(rust.strPest, Ar("الصدأ"));
        // One line a rule, in firing order (the rule map's).
        EXPECT_EQ(std::set<std::string>(rust.listReasons.begin(), rust.listReasons.end()),
                  (std::set<std::string>{Symptom("الأوراق", "البقع", "بثرات"),
                                         Symptom("الطقس", "الجو", "رطب")}));
        // The set comparison above ignores order but would also hide a repeated line; the size
        // rules that out.
        EXPECT_EQ(rust.listReasons.size(), 2u);
        // The rust's confirming rules still ask about the holes; the
        // weather and the pustules are recorded already.
        EXPECT_EQ(rust.listSigns, Strings{Symptom("الأوراق", "البقع", "ثقوب")});

        // The mold came from the plant's age: said in words, not as a rule.
        CSeen mold = AskWhy(dlg.m_wndExpected, Ar("العفن"));
        // Must hold before element 0 is read.
        ASSERT_EQ(mold.listReasons.size(), 1u);
        EXPECT_NE(mold.listReasons[0].find(Ar("شرط لم تسجّله أنت")), std::string::npos);
        EXPECT_NE(mold.listReasons[0].find(Ar("العمر (النبات)")), std::string::npos);
        // These characters belong to the rule language, as in @plant.age>50 or ==, so finding one
        // would mean raw rule text reached the grower.
        for (const CSeen* pSeen : {&rust, &mold}) {
            for (const std::string& strLine : pSeen->listReasons)
                EXPECT_EQ(strLine.find_first_of("@$\"="), std::string::npos) << strLine;
        }

        EXPECT_EQ(Snapshot(), strBefore) << "explaining changed what the screen works on";
        EXPECT_EQ(CompiledFirings(), nCompiledBefore) << "explaining ran rules";
    });
}

TEST_F(ExplainTest, RecordingKeepsTheCompiledConditions) {
    RunScreen(SownDaysAgo(60), [this](CDiagnosisDlg& dlg) {
        // Taken after opening, so rules that fired until then do not count as the symptom's work.
        const std::size_t nBefore = CompiledFirings();
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
        // The growth shows that compiled conditions were used even while the run was being
        // recorded for explanations.
        EXPECT_GT(CompiledFirings(), nBefore);
        EXPECT_FALSE(dlg.m_recPrediction.GetFirings().empty());
        EXPECT_EQ(dynamic_cast<CInterpreterView&>(*Doc().GetFirstView()).GetFiringObserver(),
                  nullptr)
            << "the recorder stayed installed after the run";
    });
}

TEST_F(ExplainTest, SuggestedSignsAreWhatTheConfirmationPhaseOffers) {
    // At 30 days only the rust is expected, so the confirmation phase has no other pest whose
    // signs would be mixed into the comparison.
    RunScreen(SownDaysAgo(30), [this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
        ASSERT_EQ(Items(dlg.m_wndExpected), Strings{Ar("الصدأ")});
        // Read before the phase changes. With the pustules recorded, what remains is the holes and
        // the wet weather.
        const Strings listSigns = AskWhy(dlg.m_wndExpected, Ar("الصدأ")).listSigns;

        ASSERT_TRUE(dlg.GetButton(Diagnosis::IDC_CONFIRMED_DISEASES).UserClick());
        std::set<std::string> offered;
        // Items() returns a copy, so the lists may be refilled by the selections inside without
        // disturbing the loops.
        for (const std::string& strElement : Items(dlg.m_wndElements)) {
            ASSERT_TRUE(Select(dlg.m_wndElements, strElement));
            for (const std::string& strProperty : Items(dlg.m_wndProperties)) {
                ASSERT_TRUE(Select(dlg.m_wndProperties, strProperty));
                for (const std::string& strValue : Items(dlg.m_wndPhenomena))
                    offered.insert(strElement + " - " + strProperty + ": " + strValue);
            }
        }
        // Compared as sets, because the dialog and the cascade may order the same signs
        // differently.
        EXPECT_EQ(std::set<std::string>(listSigns.begin(), listSigns.end()), offered);
    });
}

// A young plant is never asked about its pods: "لماذا؟" does not suggest them.
TEST_F(ExplainTest, SuggestedSignsLeaveOutThePodsOfAYoungPlant) {
    CObject* pObject = nullptr;
    ASSERT_TRUE(Kb().Doc().m_mapClusters.Lookup("Confirm", pObject));
    // Added before the first RunScreen, since a rule has to be in the knowledge base before it is
    // stored and reopened.
    Kb().Rule(static_cast<CCluster&>(*pObject), "rust on pods",
              "@pods.symptoms==\"" + Ar("عفن أبيض") + "\"", 
              "@disorders.confirmed=\"" + Ar("الصدأ") + "\";");
    const std::string strPodsSign = Symptom("القرون", "أعراض القرون", "عفن أبيض");
    // Both runs use the same rules and the same symptom, so only the age can make the pods line
    // appear: 30 is below the limit of 45, 60 is above it.
    for (int nAge : {30, 60}) {
        SCOPED_TRACE(nAge);
        RunScreen(SownDaysAgo(nAge), [&](CDiagnosisDlg& dlg) {
            ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
            const Strings listSigns = AskWhy(dlg.m_wndExpected, Ar("الصدأ")).listSigns;
            EXPECT_EQ(std::count(listSigns.begin(), listSigns.end(), strPodsSign), nAge < 45 ? 0 : 1);
        });
    }
}

TEST_F(ExplainTest, AConfirmedPestAfterDeletingOneOfTwoSupportsListsTheOtherOnly) {
    RunScreen(SownDaysAgo(30), [this](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
        ASSERT_TRUE(dlg.GetButton(Diagnosis::IDC_CONFIRMED_DISEASES).UserClick());
        ASSERT_TRUE(Choose(dlg, Ar("الطقس"), Ar("الجو"), Ar("رطب")));
        // From here the rust has two supports: pustules with wet weather, and the holes alone.
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("ثقوب")));
        ASSERT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
        CSeen both = AskWhy(dlg.m_wndConfirmed, Ar("الصدأ"));
        // One line per rule: the conditions of a single rule are joined by " و ", while a second
        // rule starts its own line.
        EXPECT_EQ(both.listReasons, (Strings{Symptom("الأوراق", "البقع", "بثرات") + Ar(" و ") +
                                                 Symptom("الطقس", "الجو", "رطب"),
                                             Symptom("الأوراق", "البقع", "ثقوب")}));

        // Rows: بثرات, رطب, ثقوب; the weather goes.
        ASSERT_EQ(Rows(dlg.m_wndSymptoms)[1][2], Ar("رطب"));
        // Grid rows count the header as row 0 and Rows() leaves it out, so index 1 above is grid
        // row 2 here.
        DeleteRow(dlg, 2);
        // Deleting the weather breaks the first support, but the holes still confirm the rust.
        ASSERT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
        CSeen one = AskWhy(dlg.m_wndConfirmed, Ar("الصدأ"));
        EXPECT_EQ(one.listReasons, Strings{Symptom("الأوراق", "البقع", "ثقوب")});
        // In this phase the signs say which were seen.
        EXPECT_EQ(one.listSigns,
                  (Strings{Ar("رأيتها: ") + Symptom("الأوراق", "البقع", "بثرات"),
                           Ar("رأيتها: ") + Symptom("الأوراق", "البقع", "ثقوب"),
                           Ar("لم تسجّلها بعد: ") + Symptom("الطقس", "الجو", "رطب")}));

        // The expected pest keeps the prediction's reasons.
        CSeen expected = AskWhy(dlg.m_wndExpected, Ar("الصدأ"));
        // The holes and the weather were recorded after the phase changed, so neither appears
        // among these reasons.
        EXPECT_EQ(expected.listReasons, Strings{Symptom("الأوراق", "البقع", "بثرات")});
    });
}

TEST_F(ExplainTest, NoSelectionOpensNothing) {
    RunScreen(SownDaysAgo(30), [](CDiagnosisDlg& dlg) {
        // No pest is confirmed yet, so nothing can be selected. The entry itself exists and the
        // choice succeeds; entry 1 below does not exist and is refused.
        ASSERT_TRUE(dlg.m_wndConfirmed.UserChooseMenuEntry(0));  // nothing opens: no script queued
        EXPECT_FALSE(dlg.m_wndConfirmed.UserChooseMenuEntry(1));
    });
}

}  // namespace
