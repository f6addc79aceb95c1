// The diagnosis screen's template, its opening and the element cascade.
#include <gtest/gtest.h>

#include <algorithm>

#include "DiagnosisFixture.h"
#include "engine/Engine.h"
#include "kb/ZenkorDoc.h"
#include "shell/MainMenuDlg.h"

namespace {

using Grower::Items;
using Grower::Selected;
using Strings = std::vector<std::string>;

// Each test gets its own knowledge base, temporary folder and script backend, since gtest builds a
// new fixture object per test. The tests hand a script to RunScreen, which runs it against the
// open dialog; what must outlive the dialog is checked on the document afterwards.
class DiagnosisScreenTest : public ::testing::Test, public CDiagnosisFixture {};

// Reads the template from a constructed dialog that is never opened, so no sowing-date prompt has
// to be answered here.
TEST_F(DiagnosisScreenTest, TemplateHoldsEveryControlWhereTheLayoutPutsIt) {
    CDiagnosisDlg dlg;
    ASSERT_TRUE(dlg.IsTemplateValid()) << dlg.GetTemplateError();
    const CDialogTemplate& tmpl = dlg.GetTemplate();
    EXPECT_EQ(tmpl.cx, 459);
    EXPECT_EQ(tmpl.cy, 315);
    EXPECT_EQ(tmpl.strFontName, "Times New Roman");
    EXPECT_EQ(tmpl.nPointSize, 8);
    EXPECT_TRUE(tmpl.bCaptionBar);
    EXPECT_FALSE(tmpl.bSysMenu);
    const struct {
        int nID;
        EControlKind nKind;
        const char* pszText;
        CRectDU rect;
    } controls[] = {
        {1088, EControlKind::GroupBox, "عناصر البيئة والنبات", {347, 10, 97, 123}},
        {1084, EControlKind::ListBox, "", {354, 19, 84, 107}},
        {1089, EControlKind::GroupBox, "الخصائص", {214, 10, 127, 58}},
        {1086, EControlKind::ListBox, "", {218, 20, 119, 42}},
        {1090, EControlKind::GroupBox, "الظواهر الموجودة", {214, 75, 127, 58}},
        {1087, EControlKind::ListBox, "", {219, 87, 118, 42}},
        {1091, EControlKind::GroupBox, "الأفات المتوقعة", {112, 9, 97, 123}},
        {1085, EControlKind::ListBox, "", {117, 21, 84, 91}},
        {1158, EControlKind::PushButton, "صورة", {120, 116, 84, 13}},
        {1096, EControlKind::GroupBox, "الأفات المؤكدة", {10, 9, 97, 123}},
        {1097, EControlKind::ListBox, "", {16, 21, 84, 91}},
        {1159, EControlKind::PushButton, "صورة", {18, 116, 84, 13}},
        {1092, EControlKind::GroupBox, "ماتم إختياره من أعراض", {10, 137, 434, 87}},
        {1106, EControlKind::Grid, "", {59, 149, 378, 72}},
        {1101, EControlKind::PushButton, "حذف", {16, 148, 41, 73}},
        {1094, EControlKind::GroupBox, "", {9, 225, 435, 37}},
        {1103, EControlKind::PushButton, "بداية تشخيص", {334, 232, 99, 25}},
        {1102, EControlKind::PushButton, "الأمراض المؤكدة", {228, 232, 99, 25}},
        {1104, EControlKind::PushButton, "جدول العلاج", {122, 232, 99, 25}},
        {1105, EControlKind::PushButton, "مساعدة", {16, 232, 99, 25}},
        {1095, EControlKind::GroupBox, "", {11, 260, 434, 45}},
        {1100, EControlKind::PushButton, "خــــــــــــــــــــــروج", {17, 267, 424, 35}},
    };
    // The trace adds the control's ID to each failure, since all controls share the same
    // expectations.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.nID);
        const CControlTemplate& t = dlg.GetDlgItem(c.nID).GetTemplate();
        EXPECT_EQ(t.nKind, c.nKind);
        // The grid's table entry has no text to compare; its captions are cells, checked through
        // GetTextMatrix below.
        if (c.nKind != EControlKind::Grid) {
            EXPECT_EQ(t.strText, Ar(c.pszText));
        }
        EXPECT_EQ(t.rect.x, c.rect.x);
        EXPECT_EQ(t.rect.y, c.rect.y);
        EXPECT_EQ(t.rect.cx, c.rect.cx);
        EXPECT_EQ(t.rect.cy, c.rect.cy);
        // The lists sort themselves, so the item orders expected by the other tests are sorted
        // orders, not the order of insertion.
        if (c.nKind == EControlKind::ListBox) {
            EXPECT_TRUE(t.bSort);
            EXPECT_TRUE(t.bVScroll);
        }
        // Only the two picture buttons are disabled by the template. 1102 and 1104 are enabled
        // here yet expected disabled once the screen is open, so that state has to come from the
        // opening code.
        EXPECT_EQ(t.bDisabled, c.nID == 1158 || c.nID == 1159);
    }
    const CMSFlexGrid& grid = dlg.m_wndSymptoms;
    EXPECT_EQ(grid.GetCols(), 3);
    EXPECT_EQ(grid.GetRows(), 2);
    EXPECT_EQ(grid.GetFixedRows(), 1);
    EXPECT_EQ(grid.GetTextMatrix(0, 0), Ar("عناصر البيئة والنبات"));
    EXPECT_EQ(grid.GetTextMatrix(0, 1), Ar("الخصائص"));
    EXPECT_EQ(grid.GetTextMatrix(0, 2), Ar("الظواهر الموجودة"));
    const std::vector<int>& widths = grid.GetTemplate().listColWidths;
    // Stops the test before the indexes 0 to 2 are used. Only the proportion is fixed: the
    // phenomena column has to be wider than each of the other two.
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_GT(widths[2], widths[0]);
    EXPECT_GT(widths[2], widths[1]);
}

TEST_F(DiagnosisScreenTest, OpeningAsksTheAgeAndFillsTheCascadeWithTheFirstItems) {
    Load();
    // Working memory of an earlier consultation is gone when the screen opens.
    Doc().NewWorkingMemory();
    // A leftover that would show: yellow leaves predict the blight, so if this value survived the
    // opening, the expected list below would not be empty.
    AssignValue(Doc(), "leaves", "colour", Ar("أصفر"));
    // On the fixed day, 31/10/2026, 60 days back is 1/9/2026. That is above the 45 days the pods
    // need, so all three elements are offered.
    RunScreen(SownDaysAgo(60), [this](CDiagnosisDlg& dlg) {
        // Dialog IDs in the order of opening: 149 is the diagnosis screen, 153 the sowing-date
        // prompt it brings up.
        EXPECT_EQ(m_backend.GetOpened(), (std::vector<int>{149, 153}))
            << "the prompt comes while the screen opens";
        EXPECT_EQ(dlg.m_nPhase, 0);
        EXPECT_TRUE(dlg.m_bPlantAgeKnown);
        EXPECT_EQ(dlg.m_nPlantAge, 60);
        EXPECT_FALSE(Slot("leaves-colour").has_value());
        // Working memory keeps the age as text with two decimals, while the dialog's own member is
        // the whole number 60.
        EXPECT_EQ(Slot("plant-age"), Strings{"60.00"});
        // Concepts with a "User" property, once each, sorted; not الجذور.
        EXPECT_EQ(Items(dlg.m_wndElements), (Strings{Ar("الأوراق"), Ar("الطقس"), Ar("القرون")}));
        EXPECT_EQ(Selected(dlg.m_wndElements), Ar("الأوراق"));
        // Both offered properties of the leaves, the first one's values.
        EXPECT_EQ(Items(dlg.m_wndProperties), (Strings{Ar("البقع"), Ar("اللون")}));
        EXPECT_EQ(Selected(dlg.m_wndProperties), Ar("البقع"));
        EXPECT_EQ(Items(dlg.m_wndPhenomena), (Strings{Ar("بثرات"), Ar("بقع بنية"), Ar("ثقوب")}));
        EXPECT_EQ(Selected(dlg.m_wndPhenomena), Ar("بثرات"));
        EXPECT_TRUE(Items(dlg.m_wndExpected).empty());
        EXPECT_TRUE(Items(dlg.m_wndConfirmed).empty());
        // With both pest lists empty there is nothing to confirm, treat or picture, so these
        // buttons have to be off.
        for (int nID : {1102, 1104, 1158, 1159}) {
            EXPECT_FALSE(dlg.GetButton(nID).IsWindowEnabled()) << nID;
        }
        // The braces make one row of three empty strings: the empty last row that Rows() includes.
        EXPECT_EQ(Grower::Rows(dlg.m_wndSymptoms), (std::vector<std::array<std::string, 3>>{{}}));
        for (long nCol = 0; nCol < 3; ++nCol) {
            EXPECT_EQ(dlg.m_wndSymptoms.GetColAlignment(nCol), flexAlignCenterCenter);
        }
        // The caption index leads from every caption to its concept.
        CConcept* pConcept = nullptr;
        EXPECT_TRUE(Doc().m_mapByCaption.Lookup(Ar("الصدأ"), pConcept));
        // The three are leaves, weather and pods, the same concepts that the element list shows by
        // caption.
        EXPECT_EQ(Doc().m_mapAskable.GetCount(), 3u);
    });
}

// A new property refills the phenomena only; a new element refills both lists below it. Each
// refilled list selects its first item, so the screen never waits on an empty selection here.
TEST_F(DiagnosisScreenTest, TheCascadeFollowsTheGrowersSelection) {
    RunScreen(SownDaysAgo(60), [](CDiagnosisDlg& dlg) {
        // A failing ASSERT leaves only this lambda, not the test body; code after RunScreen would
        // still run.
        ASSERT_TRUE(Grower::Select(dlg.m_wndProperties, Ar("اللون")));
        EXPECT_EQ(Items(dlg.m_wndPhenomena), (Strings{Ar("أخضر"), Ar("أصفر")}));
        EXPECT_EQ(Selected(dlg.m_wndPhenomena), Ar("أخضر"));
        ASSERT_TRUE(Grower::Select(dlg.m_wndElements, Ar("الطقس")));
        EXPECT_EQ(Items(dlg.m_wndProperties), Strings{Ar("الجو")});
        EXPECT_EQ(Selected(dlg.m_wndProperties), Ar("الجو"));
        EXPECT_EQ(Items(dlg.m_wndPhenomena), (Strings{Ar("جاف"), Ar("رطب")}));
    });
}

// "القرون" waits for a plant of 45 days; an unknown age restricts nothing.
TEST_F(DiagnosisScreenTest, PodsAreOfferedFromTheAgeOf45OrWithoutAnAge) {
    // 44 and 45 days sit on both sides of the limit. The empty date stands for a grower who closes
    // the prompt, which leaves the age unknown.
    const struct {
        const char* pszName;
        std::string strDate;
        bool bPods;
    } cases[] = {
        {"44 days", SownDaysAgo(44), false},
        {"45 days", SownDaysAgo(45), true},
        {"no age", "", true},
    };
    // The cases share one fixture, and the one without pods comes first. The 45-day case therefore
    // also proves that the pods return when the screen is opened again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        RunScreen(c.strDate, [&](CDiagnosisDlg& dlg) {
            const Strings listElements = Items(dlg.m_wndElements);
            // Counting instead of searching also catches pods listed twice.
            EXPECT_EQ(std::count(listElements.begin(), listElements.end(), Ar("القرون")),
                      c.bPods ? 1 : 0);
            EXPECT_EQ(dlg.m_bPlantAgeKnown, !c.strDate.empty());
            EXPECT_EQ(Doc().m_mapAskable.Contains("pods"), c.bPods);
        });
    }
}

TEST_F(DiagnosisScreenTest, ExitAndEscapeCloseTheScreenAndLeaveTheDocumentAsItIs) {
    for (bool bExit : {true, false}) {
        SCOPED_TRACE(bExit ? "exit" : "escape");
        // The dialog is only reachable inside the script, so its result is copied out. Zero is
        // neither IDOK nor IDCANCEL, so a script that stops early cannot pass.
        int nResult = 0;
        RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
            ASSERT_TRUE(Grower::Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
            if (bExit) {
                ASSERT_TRUE(dlg.GetButton(1100).UserClick());
            } else {
                // The answer is queued first because the box opens inside UserPressEscape. The
                // exit button gets no answer queued, although a symptom is recorded there too.
                m_backend.AnswerMessageBox(IDYES);  // discard the case
                ASSERT_TRUE(dlg.UserPressEscape());
            }
            EXPECT_TRUE(dlg.IsEnded());
            nResult = dlg.GetResult();
        });
        EXPECT_EQ(nResult, bExit ? IDOK : IDCANCEL);
        // Even after the grower agreed to discard the case, closing leaves the recorded symptom in
        // working memory.
        EXPECT_EQ(Slot("leaves-spots"), Strings{Ar("بثرات")});
        EXPECT_EQ(Doc().m_mapAskable.GetCount(), 3u);
    }
}

// Escape and "بداية تشخيص" with symptoms recorded ask whether to discard the
// case; No (the default) keeps it, Yes goes on. Without symptoms nobody asks.
TEST_F(DiagnosisScreenTest, LeavingOrANewCaseWithSymptomsAsksFirst) {
    const std::string strQuestion =
        Ar("سجلت أعراضا لهذه الحالة. هل تريد ترك الحالة وحذف ما سجلته؟");
    struct Case {
        const char* pszName;
        bool bSymptom;
        bool bNewCase;  // else Escape
        int nAnswer;    // 0: the default
        bool bAsked;
        bool bCaseKept;
    } cases[] = {
        {"escape, no", true, false, 0, true, true},
        {"escape, yes", true, false, IDYES, true, false},
        {"new case, no", true, true, IDNO, true, true},
        {"new case, yes", true, true, IDYES, true, false},
        {"escape without symptoms", false, false, 0, false, false},
        {"new case without symptoms", false, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The backend collects messages across the cases; without clearing, the second case would
        // count two boxes where one is expected.
        m_backend.ClearMessages();
        RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
            if (c.bSymptom) {
                ASSERT_TRUE(Grower::Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
            }
            // A zero queues nothing, so the box is answered by its default button.
            if (c.nAnswer != 0) {
                m_backend.AnswerMessageBox(c.nAnswer);
            }
            if (c.bNewCase) {
                if (!c.bCaseKept) {
                    ExpectSowingDate(SownDaysAgo(60));  // the new case asks the age again
                }
                ASSERT_TRUE(dlg.GetButton(1103).UserClick());
                // The empty last row counts: a kept case has one symptom plus that row, 2 in all,
                // and a fresh case has just the 1.
                EXPECT_EQ(Grower::Rows(dlg.m_wndSymptoms).size(), c.bCaseKept ? 2u : 1u);
            } else {
                ASSERT_TRUE(dlg.UserPressEscape());
                EXPECT_EQ(dlg.IsEnded(), !c.bCaseKept);
            }
        });
        // Checked after the screen has closed, so a second question at any point would show. The
        // ASSERT also protects the index below.
        ASSERT_EQ(m_backend.GetMessages().size(), c.bAsked ? 1u : 0u);
        if (c.bAsked) {
            EXPECT_EQ(m_backend.GetMessages()[0].strText, strQuestion);
            // Comparing the whole flag value pins the default: in a Yes/No box the second button
            // is No, so a careless Enter keeps the case.
            EXPECT_EQ(m_backend.GetMessages()[0].nType, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        }
    }
}

TEST_F(DiagnosisScreenTest, TheMainScreensButtonOpensIt) {
    Load();
    // This test does not use RunScreen, so it queues the date itself, before the main menu's
    // script opens the screen.
    ExpectSowingDate(SownDaysAgo(50));
    bool bOpened = false;
    m_backend.Expect(149, [&](CDialog& dlg) {
        bOpened = true;
        EXPECT_EQ(static_cast<CDiagnosisDlg&>(dlg).m_pDoc, &Doc());
        dlg.GetButton(1100).UserClick();
    });
    // The scripts nest: the click on 1117 opens screen 149, whose script runs and exits before the
    // click returns. The main menu must still be open then, and Escape ends it so that DoModal can
    // return.
    m_backend.Expect(162, [](CDialog& dlg) {
        ASSERT_TRUE(dlg.GetButton(1117).UserClick());
        EXPECT_FALSE(dlg.IsEnded());
        dlg.UserPressEscape();
    });
    CMainMenuDlg main;
    main.SetDocuments(&Doc(), nullptr);
    main.DoModal();
    EXPECT_TRUE(bOpened);
    // Nothing pending means that the date prompt and both dialogs really opened.
    EXPECT_EQ(m_backend.PendingCount(), 0);
}

}  // namespace
