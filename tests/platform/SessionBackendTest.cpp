// The session backend: every modal run goes to the driver, nested runs inside
// the outer one, and a run the driver leaves open is cancelled.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "TestDialogs.h"
#include "platform/script/SessionBackend.h"

namespace {

// Button 1 is IDOK, and button 11 is the one COuterDlg connects to the inner dialog. The numbers
// 601 and 602 reappear in the driver's log.
const char kOuter[] = R"(dialog 601
size 100 50
control button 11 0 0 10 10 "inner"
control button 1 0 0 10 10 "OK"
)";

const char kInner[] = R"(dialog 602
size 100 50
style caption sysmenu
control button 1 0 0 10 10 "OK"
)";

// Records what the backend reports; each Drive takes the next step queued.
class CRecordingDriver : public CSessionDriver {
  public:
    // Taken from the front, one for each Drive call, whichever dialog is driven. Steps for nested
    // runs are therefore queued in the order the runs open: outer first, then inner.
    std::deque<std::function<void(CDialog&)>> listSteps;
    std::vector<std::string> listLog;

    void OnOpened(CDialog& dialog) override { Log("opened", dialog); }
    void Drive(CDialog& dialog) override {
        Log("drive", dialog);
        if (listSteps.empty())
            return;
        auto step = std::move(listSteps.front());
        listSteps.pop_front();
        step(dialog);
    }
    void OnClosed(CDialog& dialog) override {
        Log("closed", dialog);
        listLog.back() += " " + std::to_string(dialog.GetResult());
    }
    void OnRefused(CDialog& dialog) override { Log("refused", dialog); }
    // Logs the box as "message TEXT / CAPTION [BUTTON*BUTTON]", the default
    // starred, and presses the button queued for it, else the default.
    std::size_t OnMessageBox(const CSessionMessageBox& box) override {
        std::string strLog = "message " + box.strText + " / " + box.strCaption + " [";
        for (std::size_t n = 0; n < box.listButtons.size(); ++n)
            strLog += (n > 0 ? " " : "") + std::string(n == box.nDefault ? "*" : "") +
                      box.listButtons[n];
        listLog.push_back(strLog + "]");
        if (listAnswers.empty())
            return box.nDefault;
        const std::size_t nAnswer = listAnswers.front();
        listAnswers.pop_front();
        return nAnswer;
    }
    std::deque<std::size_t> listAnswers;
    void OnShellOpen(const std::string& strPath) override { listLog.push_back("shell " + strPath); }

  private:
    void Log(const char* pszWhat, const CDialog& dialog) {
        listLog.push_back(std::string(pszWhat) + " " + std::to_string(dialog.GetTemplateID()));
    }
};

// A dialog whose button 11 runs the inner one; its OnCancel may refuse to end.
class COuterDlg : public CDialog {
  public:
    COuterDlg() : CDialog(Template(kOuter)) {
        // DoModal returns only when the inner run is over, so nInnerResult is already set when the
        // click returns.
        OnClicked(11, [this] { nInnerResult = m_inner.DoModal(); });
    }
    void OnCancel() override {
        ++nCancel;
        // When false, the cancel is counted but swallowed, and the dialog is still open after
        // OnCancel returns.
        if (bEndOnCancel)
            CDialog::OnCancel();
    }
    int nInnerResult = 0;
    int nCancel = 0;
    bool bEndOnCancel = true;

  private:
    CDialog m_inner{Template(kInner)};
};

class SessionBackendTest : public ::testing::Test {
  protected:
    // The order matters: the backend is built on the driver and the scope on the backend, and they
    // are destroyed in reverse.
    CRecordingDriver driver;
    CSessionBackend backend{driver};
    CBackendScope scope{backend};
};

TEST_F(SessionBackendTest, NestedRunsAreDrivenInsideTheOuterOne) {
    COuterDlg dlg;
    driver.listSteps.push_back([](CDialog& outer) {
        ASSERT_TRUE(outer.GetButton(11).UserClick());
        // The inner run has come and gone inside the click.
        EXPECT_TRUE(outer.IsActive());
        outer.GetButton(IDOK).UserClick();
    });
    driver.listSteps.push_back([](CDialog& inner) {
        EXPECT_EQ(CDialog::GetActiveDialog(), &inner);
        inner.UserPressEnter();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.nInnerResult, IDOK);
    EXPECT_EQ(driver.listLog,
              (std::vector<std::string>{"opened 601", "drive 601", "opened 602", "drive 602",
                                        "closed 602 1", "closed 601 1"}));
}

TEST_F(SessionBackendTest, ARunLeftOpenIsCancelledThroughTheDialogsOwnCancel) {
    COuterDlg dlg;
    // No step is queued, so Drive returns with the dialog open and the backend calls OnCancel,
    // once.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.nCancel, 1);

    // A screen whose Cancel does not end it still ends as cancelled.
    dlg.bEndOnCancel = false;
    // The same object runs again, so nCancel reaches 2: one request in each run, and no repeat
    // when the dialog ignores it. The backend then ends the run itself, with IDCANCEL, which is 2
    // in the log.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.nCancel, 2);
    EXPECT_EQ(driver.listLog.back(), "closed 601 2");
}

TEST_F(SessionBackendTest, ABrokenTemplateIsRefusedWithoutARun) {
    CDialog dlg(99999);  // no such template
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(driver.listLog, (std::vector<std::string>{"refused 99999"}));
}

TEST_F(SessionBackendTest, ADialogEndedInItsInitialisationIsNotDriven) {
    class CQuickDlg : public CDialog {
      public:
        CQuickDlg() : CDialog(Template(kInner)) {}
        bool OnInitDialog() override {
            // The run is over before the driver's turn, so the log has "opened" and "closed" but
            // no "drive", and 7 is returned unchanged.
            EndDialog(7);
            return true;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(driver.listLog, (std::vector<std::string>{"opened 602", "closed 602 7"}));
}

TEST_F(SessionBackendTest, MessageBoxesAndShellOpensAreOnlyReportedInUtf8) {
    EXPECT_EQ(ShowMessageBox(A("خطأ")), IDOK);
    EXPECT_TRUE(backend.ShellOpen("/somewhere/Plantara.exe"));
    EXPECT_EQ(driver.listLog, (std::vector<std::string>{"message خطأ / " + GetAppTitle() +
                                                            " [*موافق]",
                                                        "shell /somewhere/Plantara.exe"}));
}

// The driver sees a box's buttons as the screens caption them and chooses one;
// an index past the buttons is the default.
TEST_F(SessionBackendTest, TheDriverAnswersAQuestionWithAnyOfItsButtons) {
    const unsigned nQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    driver.listAnswers = {0, 1, 5};
    EXPECT_EQ(ShowMessageBox(A("أتترك الحالة؟"), nQuestion), IDYES);
    EXPECT_EQ(ShowMessageBox(A("أتترك الحالة؟"), nQuestion), IDNO);
    EXPECT_EQ(ShowMessageBox(A("أتترك الحالة؟"), nQuestion), IDNO);
    EXPECT_EQ(ShowMessageBox(A("أتترك الحالة؟"), MB_YESNO), IDYES);
    const std::string strLog = "message أتترك الحالة؟ / " + GetAppTitle();
    EXPECT_EQ(driver.listLog,
              (std::vector<std::string>{strLog + " [نعم *لا]", strLog + " [نعم *لا]",
                                        strLog + " [نعم *لا]", strLog + " [*نعم لا]"}));
}

}  // namespace
