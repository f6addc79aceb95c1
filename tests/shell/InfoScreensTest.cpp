/*
 * Checks the fixed wording and layout of the about, experts and team screens, and the address and
 * behaviour of the help viewer. The three screens are only constructed, not run: their controls
 * can be read straight from the template. Only the help case runs a dialog, with a scripted
 * handler acting as the user. The fixture installs the backend that the handler is registered
 * with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "common/HelpDlg.h"
#include "common/ShowHelp.h"
#include "kb/ZenkorDoc.h"
#include "platform/Dialog.h"
#include "platform/script/ScriptBackend.h"
#include "shell/AboutSystemDlg.h"
#include "shell/ExpertsDlg.h"
#include "shell/TeamDlg.h"

namespace {

// Texts of the dialog's static controls and group boxes, in template order.
std::vector<std::string> Texts(const CDialog& dlg, EControlKind nKind) {
    std::vector<std::string> list;
    for (const auto& pControl : dlg.GetControls()) {
        if (pControl->GetKind() == nKind) {
            list.push_back(pControl->GetWindowText());
        }
    }
    return list;
}

// Compares whole strings, so the spaces inside and at the end of an expected text count too.
bool Contains(const std::vector<std::string>& list, const std::string& str) {
    return std::find(list.begin(), list.end(), str) != list.end();
}

class InfoScreensTest : public ::testing::Test {
  protected:
    CScriptBackend m_backend;
    CBackendScope m_scope{m_backend};
};

TEST_F(InfoScreensTest, AboutScreenShowsVersionAndContents) {
    CAboutSystemDlg dlg;
    // Asserted first, because the checks below read controls that come from the template.
    ASSERT_TRUE(dlg.IsTemplateValid()) << dlg.GetTemplateError();
    const auto texts = Texts(dlg, EControlKind::Static);
    EXPECT_TRUE(Contains(texts, Ar("الإصدارة رقم  1.0  يناير 2002")));
    EXPECT_TRUE(Contains(texts, Ar("(نسخة تحت الاختبار)")));
    EXPECT_TRUE(Contains(
        texts, Ar("تحتوى هذه الإصدارة علي ثلاثة أنظمة : التشخيص و العلاج والعناية بالنبات  ")));
    EXPECT_EQ(dlg.GetDlgItemText(IDOK), Ar("موافق"));
    EXPECT_EQ(dlg.GetTemplate().nPointSize, 12);
}

TEST_F(InfoScreensTest, ExpertsScreenHasFourFields) {
    CExpertsDlg dlg;
    ASSERT_TRUE(dlg.IsTemplateValid()) << dlg.GetTemplateError();
    const auto texts = Texts(dlg, EControlKind::Static);
    EXPECT_TRUE(Contains(texts, Ar("أسماء الخبراء الزراعيين")));
    for (const char* pszField : {"أمراض ", "أكاروسات", "حشرات", "العناية بالنبات"}) {
        EXPECT_TRUE(Contains(texts, Ar(pszField))) << pszField;
    }
    // Heading, then four rows of a name and a field.
    EXPECT_EQ(texts.size(), 9u);
    EXPECT_EQ(dlg.GetDlgItemText(IDOK), Ar("خروج"));
}

TEST_F(InfoScreensTest, TeamScreenGroupsElevenNames) {
    CTeamDlg dlg;
    ASSERT_TRUE(dlg.IsTemplateValid()) << dlg.GetTemplateError();
    // The boxes are compared in template order, and the counts below follow the same order.
    EXPECT_EQ(
        Texts(dlg, EControlKind::GroupBox),
        (std::vector<std::string>{Ar("استخلاص المعرفة"), Ar("تنفيذ النظام"), Ar("اختبار النظام")}));
    // Names by the group box whose rectangle holds them.
    std::vector<int> listCounts;
    // For each group box, counts the static texts that lie wholly inside it, using the rectangles
    // of the template. The counts 1, 4 and 6 add up to the eleven names.
    for (const auto& pGroup : dlg.GetControls()) {
        if (pGroup->GetKind() != EControlKind::GroupBox) {
            continue;
        }
        const CRectDU& g = pGroup->GetTemplate().rect;
        int nNames = 0;
        for (const auto& pName : dlg.GetControls()) {
            const CRectDU& r = pName->GetTemplate().rect;
            // Touching edges count as inside: in a box with x 10 and cx 100, a text with the same
            // x and cx is still counted. A text that crosses an edge is not.
            if (pName->GetKind() == EControlKind::Static && r.x >= g.x && r.y >= g.y &&
                r.x + r.cx <= g.x + g.cx && r.y + r.cy <= g.y + g.cy) {
                ++nNames;
            }
        }
        listCounts.push_back(nNames);
    }
    EXPECT_EQ(listCounts, (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(dlg.GetDlgItemText(IDOK), Ar("خروج"));
}

TEST_F(InfoScreensTest, HelpAddressIsTheKnowledgeBaseFolderAndTheSuffix) {
    // The address is the path up to its last slash, then the manual, then the suffix. A file
    // directly under the root gives /help, and a path without a slash is kept whole.
    const struct {
        const char* pszPath;
        const char* pszSuffix;
        const char* pszAddress;
    } cases[] = {
        {"/home/grower/crops/Fulbex.KB", kHelpDiseaseSelect,
         "/home/grower/crops/help/user_manual.htm#D4"},
        {"/srv/كتب زراعية/Fulbex.KB", kHelpDiagnosis, "/srv/كتب زراعية/help/user_manual.htm#D1"},
        {"Fulbex.KB", kHelpTreatment, "Fulbex.KB/help/user_manual.htm#D3"},
        {"/Fulbex.KB", kHelpAlternatives, "/help/user_manual.htm#D2"},
    };
    for (const auto& c : cases) {
        // A fresh document for each row. Only its path name is set and nothing is loaded, so the
        // files need not exist.
        CZenkorDoc doc;
        doc.SetPathName(c.pszPath);
        EXPECT_EQ(HelpAddress(doc, c.pszSuffix), c.pszAddress);
    }
}

TEST_F(InfoScreensTest, ShowHelpNavigatesOnceAndClosesWithOk) {
    CZenkorDoc doc;
    doc.SetPathName("/srv/björn/كتب زراعية/Fulbex.KB");
    // Registered before ShowHelp is called, because that call returns only after the dialog has
    // closed.
    m_backend.Expect(CHelpDlg::IDD, [](CDialog& dlg) {
        const CWebBrowser2& browser = dlg.GetBrowser(1159);
        // Exactly one navigation: a second would mean that the page was loaded again while the
        // dialog opened.
        EXPECT_EQ(browser.GetNavigateCount(), 1);
        EXPECT_EQ(browser.GetLocationURL(), "/srv/björn/كتب زراعية/help/user_manual.htm#D4")
            << "the file system's path, as it is spelled there";
        EXPECT_EQ(dlg.GetDlgItemText(IDOK), Ar("موافق"));
        // Ends the modal run, which lets ShowHelp return.
        ASSERT_TRUE(dlg.GetButton(IDOK).UserClick());
    });
    ShowHelp(doc, kHelpDiseaseSelect);
    // Shows that the dialog did open; otherwise the checks inside the handler would never have run
    // and the test would pass without them.
    EXPECT_EQ(m_backend.PendingCount(), 0);
    EXPECT_TRUE(m_backend.GetMessages().empty());
}

}  // namespace
