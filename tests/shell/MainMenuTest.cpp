/*
 * Drives the main menu screen through a scripted backend that plays the user. A test first
 * registers a script for every screen it expects the menu to open, then calls Run, which registers
 * the main screen's own script, shows the screen modally and checks that nothing registered was
 * left unopened. The modal call returns only when the screen ends, so the script has to close it,
 * and the backend's records are read afterwards. The last two tests inspect the dialog's template
 * and its picture without showing it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "KbFixture.h"
#include "ShellTestSupport.h"
#include "platform/Dialog.h"
#include "platform/Resources.h"
#include "platform/script/ScriptBackend.h"
#include "shell/MainMenuDlg.h"

namespace {

constexpr int IDD_MAIN = 162;

class MainMenuTest : public ::testing::Test {
  protected:
    // Opens the main screen; `script` acts on it as the user would.
    int Run(CScriptBackend::CScript script) {
        // The script must be registered before DoModal, because it runs inside that call.
        m_backend.Expect(IDD_MAIN, std::move(script));
        CMainMenuDlg dlg;
        const int nResult = dlg.DoModal();
        EXPECT_EQ(m_backend.PendingCount(), 0) << "an expected dialog did not open";
        return nResult;
    }

    // The scope below refers to this backend. Members are destroyed in reverse order, so the scope
    // ends while the backend still exists.
    CScriptBackend m_backend;
    CBackendScope m_scope{m_backend};
};

TEST_F(MainMenuTest, EscapeAndExitButtonEndTheScreen) {
    EXPECT_EQ(Run([](CDialog& dlg) { ASSERT_TRUE(dlg.UserPressEscape()); }), IDCANCEL);
    EXPECT_EQ(Run([](CDialog& dlg) { ASSERT_TRUE(dlg.GetButton(1120).UserClick()); }), IDCANCEL);
    // Both runs share one backend, so the list of opened dialogs grows across them: two runs, two
    // entries.
    EXPECT_EQ(m_backend.GetOpened(), (std::vector<int>{IDD_MAIN, IDD_MAIN}));
}

TEST_F(MainMenuTest, EnterAtStartOpensTheAboutScreen) {
    bool bAboutSeen = false;
    // Registered ahead of the main screen although it opens later; the id ties a script to its
    // dialog.
    m_backend.Expect(163, [&](CDialog& dlg) {
        bAboutSeen = true;
        dlg.UserPressEnter();  // its "موافق" closes it
        EXPECT_TRUE(dlg.IsEnded());
    });
    Run([](CDialog& dlg) {
        // Enter acts through the focused button here: 1113 is the one that opens screen 163 in the
        // next test as well.
        EXPECT_EQ(dlg.GetFocusID(), 1113);
        dlg.UserPressEnter();
        EXPECT_FALSE(dlg.IsEnded()) << "the main screen stays after the about screen";
        dlg.UserPressEscape();
    });
    EXPECT_TRUE(bAboutSeen);
}

TEST_F(MainMenuTest, InformationButtonsOpenTheirScreens) {
    const struct {
        int nButton;
        int nScreen;
        const char* pszCaption;
    } cases[] = {
        {1113, 163, "عن النظام"},
        {1115, 169, "الخبراء الزراعيين"},
        {1116, 170, "فريق المعمل"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nButton);
        m_backend.Expect(c.nScreen, [&](CDialog& dlg) {
            EXPECT_EQ(dlg.GetWindowText(), Ar(c.pszCaption));
            ASSERT_TRUE(dlg.GetButton(IDOK).UserClick());
        });
        Run([&](CDialog& dlg) {
            ASSERT_TRUE(dlg.GetButton(c.nButton).UserClick());
            EXPECT_FALSE(dlg.IsEnded());
            dlg.UserPressEscape();
        });
    }
}

// Each click starts the program from the current directory; when it is not
// there, or the desktop refuses it, nothing is reported.
TEST_F(MainMenuTest, PlantCareStartsTheProgramEachTimeAndReportsNothing) {
    // Run takes its script by value, so this lambda can be handed to both runs.
    auto ClickTwice = [](CDialog& dlg) {
        ASSERT_TRUE(dlg.GetButton(1119).UserClick());
        ASSERT_TRUE(dlg.GetButton(1119).UserClick());
        EXPECT_FALSE(dlg.IsEnded());
        dlg.UserPressEscape();
    };
    Fixture::CTempDir dir;
    // Declared after the directory, so the previous current directory is restored before this one
    // is deleted.
    CCurrentDirScope cwd(dir.Path());
    Run(ClickTwice);
    EXPECT_TRUE(m_backend.GetShellOpens().empty());

    // An empty file is enough, since only its presence matters. The backend records refused
    // attempts too, so two clicks give two entries.
    const std::string strProgram = dir.Write("Plantara.exe", {}).string();
    m_backend.SetShellOpenResult(false);
    Run(ClickTwice);
    EXPECT_EQ(m_backend.GetShellOpens(), (std::vector<std::string>{strProgram, strProgram}));
    EXPECT_TRUE(m_backend.GetMessages().empty());
}

TEST_F(MainMenuTest, DiagnosisOpensNothingYet) {
    Run([](CDialog& dlg) {
        ASSERT_TRUE(dlg.GetButton(1117).UserClick());
        EXPECT_FALSE(dlg.IsEnded());
        dlg.UserPressEscape();
    });
    EXPECT_EQ(m_backend.GetOpened(), std::vector<int>{IDD_MAIN});
    EXPECT_TRUE(m_backend.GetMessages().empty());
}

TEST_F(MainMenuTest, LayoutAndTextsFollowTheTemplate) {
    CMainMenuDlg dlg;
    ASSERT_TRUE(dlg.IsTemplateValid()) << dlg.GetTemplateError();
    const struct {
        int nID;
        const char* pszText;
        CRectDU rect;
    } buttons[] = {
        {1113, "عن النظام", {271, 67, 67, 48}},    {1115, "الخبراء", {271, 174, 67, 48}},
        {1116, "فريق المعمل", {271, 120, 67, 48}}, {1117, "نظام  التشخيص", {19, 120, 67, 48}},
        {1118, "نظام العلاج", {19, 174, 67, 48}},  {1119, "نظام رعاية النبات", {19, 67, 67, 48}},
        {1120, "خروج", {13, 235, 328, 19}},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.nID);
        const CControlTemplate& t = dlg.GetButton(b.nID).GetTemplate();
        EXPECT_EQ(t.nKind, EControlKind::PushButton);
        EXPECT_EQ(dlg.GetDlgItemText(b.nID), Ar(b.pszText));
        EXPECT_EQ(t.rect.x, b.rect.x);
        EXPECT_EQ(t.rect.y, b.rect.y);
        EXPECT_EQ(t.rect.cx, b.rect.cx);
        EXPECT_EQ(t.rect.cy, b.rect.cy);
        EXPECT_FALSE(t.bDefault);
    }
    EXPECT_FALSE(dlg.GetTemplate().bSysMenu) << "the main screen has no close box";
    EXPECT_FALSE(dlg.GetWindowText().empty());
}

// Width and height from a JPEG's frame header; 0 x 0 when there is none.
std::pair<int, int> JpegSize(std::string_view data) {
    // Plain char may be signed; without the cast a 0xFF byte would read as -1 and never match a
    // marker.
    auto At = [&](std::size_t n) { return static_cast<unsigned char>(data[n]); };
    std::size_t n = 2;  // after the start-of-image marker
    // Walks from segment to segment, each starting with 0xFF, a marker byte and a two-byte length,
    // high byte first. The bound keeps the furthest byte read, n + 8, inside the data.
    while (n + 9 < data.size() && At(n) == 0xFF) {
        const int nMarker = At(n + 1);
        const std::size_t nLength = (At(n + 2) << 8) | At(n + 3);
        if (nMarker >= 0xC0 && nMarker <= 0xC2) {
            // A frame header stores the height before the width. Width bytes 0x02 0xC5 give 2 *
            // 256 + 197 = 709, and height bytes 0x02 0x37 give 567.
            return {(At(n + 7) << 8) | At(n + 8), (At(n + 5) << 8) | At(n + 6)};
        }
        // The length counts its own two bytes but not the two of the marker: a 16-byte segment at
        // 2 leads to 20.
        n += 2 + nLength;
    }
    return {0, 0};
}

// The background picture is embedded, is 709 x 567, and fills the image control.
TEST_F(MainMenuTest, BackgroundPictureIsEmbedded) {
    CMainMenuDlg dlg;
    const CImageCtrl& image = dlg.GetImage(1160);
    const CRectDU& rect = image.GetTemplate().rect;
    EXPECT_EQ(rect.x, 7);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.cx, 344);
    EXPECT_EQ(rect.cy, 247);
    auto data = FindResourceData(image.GetPicture());
    ASSERT_TRUE(data.has_value()) << image.GetPicture();
    ASSERT_GE(data->size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>((*data)[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>((*data)[1]), 0xD8);
    EXPECT_EQ(JpegSize(*data), std::make_pair(709, 567));
}

}  // namespace
