/*
 * Runs modal dialogs built from text templates and drives them as a user would, checking focus,
 * Enter and Escape, notifications, nesting and results. A test queues a script with backend.Expect
 * under the template's number, then calls DoModal; that runs OnInitDialog, hands the open dialog
 * to the script and returns the value the dialog ended with. The script must end its dialog before
 * it returns, or DoModal throws. Handlers registered on the dialog count what the simulated input
 * raised, and those counters are checked once DoModal is back.
 */
#include <gtest/gtest.h>

#include "TestDialogs.h"

namespace {

// Two push buttons before an edit, a list and an OK button; the first list
// takes the focus when the dialog opens.
const char kDialog[] = R"(dialog 600
size 200 100
caption "تجربة"
control static -1 0 0 10 10 "label"
control button 11 0 0 10 10 "one"
control button 12 0 0 10 10 "two"
control edit 13 0 0 10 10
control listbox 14 0 0 10 10 sort
control button 1 0 0 10 10 "OK"
)";

// Counts each handler and override it hooks, so a test can tell which path an input took. The
// handlers capture this, so the counters must belong to the same object that is run.
class CCountingDlg : public CDialog {
  public:
    explicit CCountingDlg(const CDialogTemplate& tmpl) : CDialog(tmpl) {
        OnClicked(11, [this] { ++nOne; });
        OnClicked(12, [this] { ++nTwo; });
        OnSelChange(14, [this] { ++nSelChange; });
        OnDblClk(14, [this] { ++nDblClk; });
        OnChange(13, [this] { ++nEditChange; });
    }
    // The list is sorted, so adding "b" and then "a" leaves "a" at index 0, and that is the item
    // selected here.
    bool OnInitDialog() override {
        ++nInit;
        GetListBox(14).AddString("b");
        GetListBox(14).AddString("a");
        GetListBox(14).SetCurSel(0);  // programmatic: no notification
        return bInitReturn;
    }
    // The count goes up even when closing is refused. Only the call to CDialog::OnOK ends the
    // dialog, so skipping it keeps the dialog open.
    void OnOK() override {
        ++nOK;
        if (bAllowOK) {
            CDialog::OnOK();
        }
    }
    void OnCancel() override {
        ++nCancel;
        CDialog::OnCancel();
    }
    int nOne = 0, nTwo = 0, nSelChange = 0, nDblClk = 0, nEditChange = 0;
    int nInit = 0, nOK = 0, nCancel = 0;
    bool bAllowOK = true;
    bool bInitReturn = true;
};

using DialogTest = ScriptTest;

}  // namespace

TEST_F(DialogTest, ScriptRunsAfterInitAndTheResultComesBack) {
    CCountingDlg dlg(Template(kDialog));
    // The parameter is the dialog being run, the same object as dlg; going through dlg gives
    // access to the counters.
    backend.Expect(600, [&](CDialog& d) {
        EXPECT_EQ(&d, &dlg);
        EXPECT_EQ(dlg.nInit, 1);
        EXPECT_EQ(dlg.nSelChange, 0) << "programmatic selection raised a notification";
        EXPECT_EQ(d.GetFocusID(), 14) << "focus on the first list";
        EXPECT_TRUE(d.IsActive());
        EXPECT_EQ(CDialog::GetActiveDialog(), &d);
        EXPECT_TRUE(d.GetListBox(14).UserSelect(1));
        EXPECT_TRUE(d.GetListBox(14).UserDoubleClick(0));
        // Two characters typed in one call raise one change notification, hence the nEditChange of
        // 1 below.
        EXPECT_TRUE(d.GetEdit(13).UserType("12"));
        EXPECT_TRUE(d.GetButton(12).UserClick());
        // EndDialog marks the dialog as ended but the script goes on running. The click after it
        // is refused, so nTwo stays at 1.
        d.EndDialog(42);
        EXPECT_FALSE(d.GetButton(12).UserClick()) << "an ended dialog takes no input";
    });
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(dlg.nSelChange, 2);  // the select, and the double-click's first click
    EXPECT_EQ(dlg.nDblClk, 1);
    EXPECT_EQ(dlg.nEditChange, 1);
    EXPECT_EQ(dlg.nTwo, 1);
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_EQ(CDialog::GetActiveDialog(), nullptr);
    // The models keep what the run left, for the caller to read.
    EXPECT_EQ(dlg.GetEdit(13).GetWindowText(), "12");
    EXPECT_EQ(dlg.GetListBox(14).GetCurSel(), 0);
    EXPECT_EQ(backend.GetOpened(), std::vector<int>{600});
}

TEST_F(DialogTest, EnterAndEscapeFollowTheFocus) {
    // Each row gives the focus to set, the counts expected after one Enter, and whether that Enter
    // alone ended the dialog. The list row sets no focus because list 14 already has it on
    // opening; it is also the only row to expect a double-click.
    struct Case {
        const char* strName;
        std::function<void(CDialog&)> focus;
        int nOne, nTwo, nOK;
        bool bEnded;
        int nDblClk = 0;
    } cases[] = {
        // The focused push button acts on Enter.
        {"focus on 11", [](CDialog& d) { EXPECT_TRUE(d.UserFocus(11)); }, 1, 0, 0, false},
        {"focus on 12", [](CDialog& d) { EXPECT_TRUE(d.UserFocus(12)); }, 0, 1, 0, false},
        // A list takes Enter as its double-click and never ends the dialog.
        {"focus on the list", [](CDialog&) {}, 0, 0, 0, false, 1},
        // Elsewhere Enter presses the OK button.
        {"focus on the edit", [](CDialog& d) { EXPECT_TRUE(d.UserFocus(13)); }, 0, 0, 1, true},
        {"OK disabled",
         [](CDialog& d) {
             d.UserFocus(13);
             d.GetButton(IDOK).EnableWindow(false);
         },
         0, 0, 0, false},
    };
    // A new dialog for each row starts the counters at zero. The script captures c and dlg by
    // reference, which holds because DoModal runs it within the same iteration.
    for (const Case& c : cases) {
        CCountingDlg dlg(Template(kDialog));
        backend.Expect(600, [&](CDialog& d) {
            c.focus(d);
            // Enter counts as handled even when OK is disabled: the call returns true while nOK
            // stays 0 and the dialog stays open.
            EXPECT_TRUE(d.UserPressEnter());
            EXPECT_EQ(d.IsEnded(), c.bEnded) << c.strName;
            // Rows that Enter did not end are closed with Escape, since a script may not leave its
            // dialog open. They therefore return IDCANCEL with nCancel at 1, the others IDOK with
            // nCancel at 0.
            if (!d.IsEnded()) {
                EXPECT_TRUE(d.UserPressEscape());
            }
        });
        int nResult = dlg.DoModal();
        EXPECT_EQ(dlg.nOne, c.nOne) << c.strName;
        EXPECT_EQ(dlg.nTwo, c.nTwo) << c.strName;
        EXPECT_EQ(dlg.nOK, c.nOK) << c.strName;
        EXPECT_EQ(dlg.nDblClk, c.nDblClk) << c.strName;
        EXPECT_EQ(nResult, c.bEnded ? IDOK : IDCANCEL) << c.strName;
        EXPECT_EQ(dlg.nCancel, c.bEnded ? 0 : 1) << c.strName;
    }
}

// With the focus on an edit, Enter goes to the button marked default in the template, even though
// an OK button exists. That button's handler does not close the dialog, so the script clicks OK to
// finish.
TEST_F(DialogTest, DefaultButtonAndNoButtonAtAll) {
    CDialog withDefault(Template(R"(dialog 601
size 10 10
control edit 5 0 0 1 1
control button 7 0 0 1 1 "apply" default
control button 1 0 0 1 1 "OK"
)"));
    int nApply = 0;
    withDefault.OnClicked(7, [&] { ++nApply; });
    backend.Expect(601, [](CDialog& d) {
        EXPECT_EQ(d.GetFocusID(), 5);
        d.UserPressEnter();
        EXPECT_FALSE(d.IsEnded()) << "Enter pressed the default button, not OK";
        d.GetButton(IDOK).UserClick();
    });
    EXPECT_EQ(withDefault.DoModal(), IDOK);
    EXPECT_EQ(nApply, 1);

    // No push button: Enter is the dialog's OK, and a focus nobody can hold is refused.
    CDialog bare(
        Template("dialog 602\nsize 10 10\ncontrol static -1 0 0 1 1\n"
                 "control listbox 3 0 0 1 1 disabled\n"));
    backend.Expect(602, [](CDialog& d) {
        // A static and a disabled list cannot hold the focus, so the focus ID is 0. Enter still
        // ends the dialog with IDOK although the template has no control with that ID.
        EXPECT_EQ(d.GetFocusID(), 0);
        EXPECT_FALSE(d.UserFocus(3)) << "disabled";
        EXPECT_FALSE(d.UserFocus(IDC_STATIC));
        EXPECT_FALSE(d.UserFocus(77));
        d.UserPressEnter();
    });
    EXPECT_EQ(bare.DoModal(), IDOK);
}

// OnOK is reached three times: a click and an Enter that are both refused, then a click once
// bAllowOK is true. A refusal leaves the dialog usable, so the later attempts still arrive.
TEST_F(DialogTest, OkRefusedKeepsTheDialogOpen) {
    CCountingDlg dlg(Template(kDialog));
    dlg.bAllowOK = false;
    backend.Expect(600, [&](CDialog& d) {
        d.GetButton(IDOK).UserClick();
        d.UserFocus(13);
        d.UserPressEnter();
        EXPECT_FALSE(d.IsEnded());
        dlg.bAllowOK = true;
        d.GetButton(IDOK).UserClick();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.nOK, 3);
}

TEST_F(DialogTest, InitMayEndOrMoveTheFocus) {
    struct CEndAtOnce : CDialog {
        using CDialog::CDialog;
        bool OnInitDialog() override {
            EndDialog(7);
            return true;
        }
    } ends(Template(kDialog));
    // It opened, so a script must expect it, though it never runs.
    bool bRan = false;
    backend.Expect(600, [&](CDialog&) { bRan = true; });
    EXPECT_EQ(ends.DoModal(), 7);
    EXPECT_FALSE(bRan);

    struct CFocusEdit : CDialog {
        using CDialog::CDialog;
        // Returning false keeps the focus this method has set. With true, as in CCountingDlg, the
        // first list would get it instead.
        bool OnInitDialog() override {
            GetEdit(13).SetFocus();
            return false;
        }
    } focus(Template(kDialog));
    backend.Expect(600, [](CDialog& d) {
        EXPECT_EQ(d.GetFocusID(), 13);
        d.UserPressEscape();
    });
    focus.DoModal();
}

// Each DoModal resets the controls to the template, so neither text set before a run nor changes
// made in an earlier run carry over. After a run the controls keep their last state until the next
// one starts.
TEST_F(DialogTest, ControlsStartFromTheTemplateOnEveryRun) {
    CDialog dlg(
        Template("dialog 603\nsize 10 10\ncontrol button 4 0 0 1 1 \"x\" disabled\n"
                 "control edit 5 0 0 1 1 \"start\" readonly\n"));
    dlg.GetEdit(5).SetWindowText("before the run");
    backend.Expect(603, [](CDialog& d) {
        EXPECT_EQ(d.GetEdit(5).GetWindowText(), "start");
        EXPECT_TRUE(d.GetEdit(5).IsReadOnly());
        EXPECT_FALSE(d.GetEdit(5).UserType("typed")) << "read-only";
        EXPECT_FALSE(d.GetButton(4).UserClick()) << "disabled";
        d.GetButton(4).EnableWindow();
        d.GetEdit(5).SetReadOnly(false);
        EXPECT_TRUE(d.GetEdit(5).UserType("typed"));
        d.UserPressEscape();
    });
    // Two scripts for the same number are used in the order they were queued: this one serves the
    // second DoModal and finds the button disabled and the text "start" again.
    backend.Expect(603, [](CDialog& d) {
        EXPECT_FALSE(d.GetButton(4).IsWindowEnabled());
        EXPECT_EQ(d.GetEdit(5).GetWindowText(), "start");
        d.UserPressEscape();
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.GetEdit(5).GetWindowText(), "typed");
    dlg.DoModal();
}

TEST_F(DialogTest, NestedDialogsOnlyTheInnerTakesInput) {
    CDialog outer(Template(kDialog));
    CDialog inner(Template("dialog 604\nsize 10 10\ncontrol button 1 0 0 1 1 \"OK\"\n"));
    int nInnerResult = 0;
    // The inner DoModal runs inside the outer button's click, so UserClick returns only after the
    // inner dialog has closed and nInnerResult is set.
    outer.OnClicked(11, [&] { nInnerResult = inner.DoModal(); });
    backend.Expect(600, [&](CDialog& d) {
        d.GetButton(11).UserClick();
        EXPECT_EQ(nInnerResult, IDOK);
        d.UserPressEscape();
    });
    backend.Expect(604, [&](CDialog& d) {
        EXPECT_FALSE(outer.IsActive());
        EXPECT_FALSE(outer.GetButton(12).UserClick()) << "the outer dialog is disabled meanwhile";
        EXPECT_FALSE(outer.UserPressEscape());
        EXPECT_TRUE(d.IsActive());
        d.UserPressEnter();
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(backend.GetOpened(), (std::vector<int>{600, 604}));
}

// A dialog opened without a queued script throws, and so does one whose script returns while it is
// still open. In both cases the dialog must stop counting as running or active, or later dialogs
// would find a stale one.
TEST_F(DialogTest, UnexpectedDialogsFailLoudly) {
    CDialog dlg(Template(kDialog));
    EXPECT_THROW(dlg.DoModal(), CScriptError);
    EXPECT_FALSE(dlg.IsRunning());

    backend.Expect(600, [](CDialog&) {});
    try {
        dlg.DoModal();
        ADD_FAILURE() << "a script that leaves its dialog open must fail";
    } catch (const CScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("still open"), std::string::npos);
    }
    EXPECT_EQ(CDialog::GetActiveDialog(), nullptr) << "the modal stack unwound";

    // Constructing a dialog from an unknown template number does not throw; the failure comes when
    // it is run or a control is fetched. Fetching a control as the wrong type or by IDC_STATIC
    // throws std::logic_error too.
    CDialog missing(12345);
    EXPECT_FALSE(missing.IsTemplateValid());
    EXPECT_THROW(missing.DoModal(), CScriptError);
    EXPECT_THROW(missing.GetButton(1), std::logic_error);
    EXPECT_THROW(dlg.GetListBox(11), std::logic_error) << "11 is a button";
    EXPECT_THROW(dlg.GetDlgItem(IDC_STATIC), std::logic_error);
}

TEST_F(DialogTest, RadioGroupsAndCheckBoxes) {
    CDialog dlg(Template(R"(dialog 605
size 10 10
control radio 1 0 0 1 1 "a" group
control radio 2 0 0 1 1 "b"
control radio 3 0 0 1 1 "c" group
control radio 4 0 0 1 1 "d"
control button 6 0 0 1 1 "push"
control check 5 0 0 1 1 "e"
control group -1 0 0 1 1 "frame"
)"));
    int nClicks = 0;
    dlg.OnClicked(3, [&] { ++nClicks; });
    // The word group in the template starts a new set, so radios 1 and 2 form one and 3 and 4
    // another. Clicking 3, 1 and then 2 clears 1 but leaves 3 set.
    backend.Expect(605, [&](CDialog& d) {
        EXPECT_EQ(d.GetButton(1).GetCheck() + d.GetButton(2).GetCheck(), 0) << "none set at start";
        d.GetButton(3).UserClick();
        d.GetButton(1).UserClick();
        d.GetButton(2).UserClick();
        EXPECT_EQ(d.GetButton(1).GetCheck(), 0);
        EXPECT_EQ(d.GetButton(2).GetCheck(), 1);
        EXPECT_EQ(d.GetButton(3).GetCheck(), 1) << "another group";
        d.GetButton(5).UserClick();
        EXPECT_EQ(d.GetButton(5).GetCheck(), 1);
        d.GetButton(5).UserClick();
        EXPECT_EQ(d.GetButton(5).GetCheck(), 0);
        EXPECT_TRUE(d.IsActive());
        // SetCheck does not clear the other radios as a click does, so 1 and 2 are both set
        // afterwards.
        d.GetButton(1).SetCheck(1);  // programmatic: the group is the screen's business
        EXPECT_EQ(d.GetButton(2).GetCheck(), 1);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    // Radios 1 and 2 are not the OK and Cancel buttons although they share the ids.
    EXPECT_EQ(dlg.GetResult(), IDOK);
    EXPECT_EQ(nClicks, 1);
}

TEST_F(DialogTest, AClickOrDoubleClickOnTheSelectedItemIsHeard) {
    CCountingDlg dlg(Template(kDialog));
    backend.Expect(600, [&](CDialog& d) {
        EXPECT_TRUE(d.GetListBox(14).UserSelect(0));  // selected by the screen already
        EXPECT_TRUE(d.GetListBox(14).UserDoubleClick(0));
        // A selection made by code raises no notification, so nSelChange stays at 2.
        d.GetListBox(14).SetCurSel(1);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.nSelChange, 2);  // the click, and the double click's first click
    EXPECT_EQ(dlg.nDblClk, 1);
}

TEST_F(DialogTest, TypingPutsTheFocusInTheEditSoEnterIsNoLongerTheButtons) {
    CCountingDlg dlg(Template(kDialog));
    backend.Expect(600, [&](CDialog& d) {
        EXPECT_TRUE(d.GetButton(12).UserClick());
        EXPECT_EQ(d.GetFocusID(), 12);
        // Typing moves the focus from button 12 to the edit. Had it stayed on the button, Enter
        // would have clicked "two" again, giving an nTwo of 2 and leaving the dialog open.
        EXPECT_TRUE(d.GetEdit(13).UserType("7"));
        EXPECT_EQ(d.GetFocusID(), 13);
        EXPECT_TRUE(d.UserPressEnter());  // the default button, not "two" again
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.nTwo, 1);
}
