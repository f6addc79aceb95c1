/*
 * Drives the grid, browser, date picker, image and list box of dialogs built from small template
 * texts, without a real window. Program calls are made directly on the controls, while grid
 * actions of the user run inside a script that the backend plays during DoModal. Views attached to
 * a control record what it announces, so the tests can check both the state of the model and the
 * notifications sent from it.
 */
#include <gtest/gtest.h>

#include "TestDialogs.h"

namespace {

// The grid starts with the header and one blank row, the least it may have. The date picker is
// hidden because one test needs a control that refuses user input.
const char kControls[] = R"(dialog 700
size 300 200
control grid 1106 59 149 378 72 "E" "P" "V" cols=3 rows=2 fixedrows=1
control browser 1159 0 0 100 100
control datetime 1101 0 0 10 10 hidden
control image 1160 0 0 10 10 picture="pictures/x.png"
control button 1 0 0 1 1 "OK"
)";

using ControlsTest = ScriptTest;

// Records what a backend's widget would be told.
struct CRecordingView : IControlView {
    // Kept in order of arrival, so a test can compare the whole sequence and notice an extra or
    // absent call.
    std::vector<std::pair<EModelChange, int>> listChanges;
    void OnModelChanged(const CControl&, EModelChange nChange, int nIndex) override {
        listChanges.emplace_back(nChange, nIndex);
    }
};

}  // namespace

TEST_F(ControlsTest, GridRowsCellsAndTheCurrentRow) {
    CDialog dlg(Template(kControls));
    CMSFlexGrid& grid = dlg.GetGrid(1106);
    EXPECT_EQ(grid.GetRows(), 2);
    EXPECT_EQ(grid.GetCols(), 3);
    EXPECT_EQ(grid.GetTextMatrix(0, 2), "V") << "the fixed row holds the header";
    EXPECT_EQ(grid.GetTextMatrix(1, 0), "");
    EXPECT_EQ(grid.GetRow(), 1) << "before any click: the first row below the header";

    // Append three symptoms the way the diagnosis screen does.
    for (const char* v : {"a", "b", "c"}) {
        // Fills the last row and then adds a new blank one, so a blank row always stays at the
        // bottom: from 2 rows, three symptoms lead to 5, with row 4 empty.
        long r = grid.GetRows() - 1;
        grid.SetTextMatrix(r, 0, v);
        grid.SetRows(grid.GetRows() + 1);
    }
    EXPECT_EQ(grid.GetRows(), 5);
    EXPECT_EQ(grid.GetTextMatrix(4, 0), "") << "a new row is empty";

    grid.RemoveItem(1);
    EXPECT_EQ(grid.GetTextMatrix(1, 0), "b") << "the rows after move up";
    EXPECT_EQ(grid.GetRows(), 4);

    // Out of range: reads give empty text, writes and removals do nothing.
    grid.SetTextMatrix(9, 0, "x");
    // Three columns are numbered 0 to 2, so column 3 is the first one outside.
    grid.SetTextMatrix(1, 3, "x");
    EXPECT_EQ(grid.GetTextMatrix(-1, 0), "");
    grid.RemoveItem(0);  // the header stays
    grid.RemoveItem(4);
    EXPECT_EQ(grid.GetRows(), 4);
    grid.SetRows(1);  // never only the header
    grid.SetRows(-5);
    // A count beyond the limit is refused, not cut down to it: the grid keeps its 4 rows.
    grid.SetRows(CMSFlexGrid::kMaxRows + 1);
    EXPECT_EQ(grid.GetRows(), 4);

    grid.SetColAlignment(2, flexAlignCenterCenter);
    grid.SetColAlignment(3, flexAlignCenterCenter);
    // A value that is no alignment is ignored, and the column keeps its general default.
    grid.SetColAlignment(0, 42);
    EXPECT_EQ(grid.GetColAlignment(2), flexAlignCenterCenter);
    EXPECT_EQ(grid.GetColAlignment(0), flexAlignGeneral);

    int nClicks = 0;
    dlg.OnClicked(1106, [&] { ++nClicks; });
    // The script is registered before DoModal and runs within it, since user input counts only
    // while the dialog is running.
    backend.Expect(700, [&](CDialog& d) {
        CMSFlexGrid& g = d.GetGrid(1106);
        g.SetRows(5);
        EXPECT_TRUE(g.UserClickCell(3, 1));
        EXPECT_EQ(g.GetRow(), 3);
        EXPECT_TRUE(g.UserClickCell(0, 1));
        EXPECT_EQ(g.GetRow(), 3) << "the header never becomes current";
        EXPECT_FALSE(g.UserClickCell(5, 0));
        // The keyboard moves the current row too, without a click's notification.
        EXPECT_TRUE(g.UserMoveToRow(4));
        EXPECT_EQ(g.GetRow(), 4);
        EXPECT_FALSE(g.UserMoveToRow(0)) << "never the header";
        EXPECT_FALSE(g.UserMoveToRow(5));
        EXPECT_EQ(g.GetRow(), 4);
        g.EnableWindow(false);
        EXPECT_FALSE(g.UserMoveToRow(3)) << "a disabled grid does not follow";
        g.EnableWindow(true);
        EXPECT_TRUE(g.UserMoveToRow(3));
        // Row 3 is current. Taking away rows 4 and 3 leaves 0 to 2, so the current row must fall
        // back to 2.
        g.RemoveItem(4);
        g.RemoveItem(3);
        EXPECT_EQ(g.GetRow(), 2) << "the current row stays inside the grid";
        while (g.GetRows() > 2) {
            g.RemoveItem(g.GetRows() - 1);
        }
        g.RemoveItem(1);
        EXPECT_EQ(g.GetRows(), 2) << "the last row below the header stays";
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    // The click on the header is notified although it leaves the current row alone. The click on
    // row 5, outside the grid, and the keyboard moves add nothing.
    EXPECT_EQ(nClicks, 2);
}

TEST_F(ControlsTest, BrowserKeepsTheAddressAndSplitsTheAnchor) {
    CDialog dlg(Template(kControls));
    CWebBrowser2& browser = dlg.GetBrowser(1159);
    EXPECT_EQ(browser.GetLocationURL(), "");
    const std::string strURL = A("/home/مستخدم/my kb/help/user_manual.htm#D4");
    browser.Navigate(strURL, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(browser.GetLocationURL(), strURL) << "passed on unchanged";
    EXPECT_EQ(browser.GetNavigateCount(), 1);

    // A '#' starts the anchor only after the last slash. In "/kb#2/help/m.htm" it belongs to a
    // folder name, and cutting there would lose the file.
    struct Case {
        const char* strURL;
        const char* strPath;
        const char* strAnchor;
    } cases[] = {
        {"/kb/help/user_manual.htm#D1", "/kb/help/user_manual.htm", "D1"},
        {"/kb/help/user_manual.htm", "/kb/help/user_manual.htm", ""},
        {"/kb#2/help/m.htm", "/kb#2/help/m.htm", ""},
        {"/kb#2/help/m.htm#D3", "/kb#2/help/m.htm", "D3"},
        {"/kb/1.htm#", "/kb/1.htm", ""},
    };
    for (const Case& c : cases) {
        std::string strPath, strAnchor;
        CWebBrowser2::SplitAddress(c.strURL, strPath, strAnchor);
        EXPECT_EQ(strPath, c.strPath) << c.strURL;
        EXPECT_EQ(strAnchor, c.strAnchor) << c.strURL;
    }
}

TEST_F(ControlsTest, DatePickerImageAndViews) {
    CDialog dlg(Template(kControls));
    CDateTimeCtrl& picker = dlg.GetDateTime(1101);
    EXPECT_FALSE(picker.IsWindowVisible());
    EXPECT_TRUE(picker.SetTime({2026, 2, 28, 23, 59, 59}));
    EXPECT_FALSE(picker.SetTime({2026, 2, 29, 0, 0, 0}));
    EXPECT_TRUE(picker.SetTime({2024, 2, 29, 0, 0, 0}));
    EXPECT_FALSE(picker.SetTime({2024, 13, 1, 0, 0, 0}));
    EXPECT_FALSE(picker.SetTime({2024, 1, 1, 24, 0, 0}));
    // The refused month 13 and hour 24 must leave the last accepted date, 29 February 2024, in
    // place.
    EXPECT_EQ(picker.GetTime().nDay, 29);
    EXPECT_FALSE(picker.UserSetTime({2024, 3, 1, 0, 0, 0})) << "hidden, and no run";

    EXPECT_EQ(dlg.GetImage(1160).GetPicture(), "pictures/x.png");

    CRecordingView view;
    dlg.GetImage(1160).SetView(&view);
    dlg.GetImage(1160).SetPicture("pictures/y.png");
    dlg.GetImage(1160).EnableWindow(false);
    dlg.GetImage(1160).EnableWindow(false);  // no change, no call
    // One call for the new picture and one for the first disabling.
    EXPECT_EQ(view.listChanges.size(), 2u);
    // The view is declared after the dialog and so destroyed before it. Detaching it keeps the
    // control from holding a dead pointer.
    dlg.GetImage(1160).SetView(nullptr);
}

TEST_F(ControlsTest, ListBoxTellsItsViewWhatChanged) {
    CDialog dlg(Template("dialog 701\nsize 10 10\ncontrol listbox 5 0 0 1 1 sort\n"));
    CListBox& list = dlg.GetListBox(5);
    CRecordingView view;
    list.SetView(&view);
    list.AddString(A("ب"));
    list.AddString(A("ا"));
    list.SetCurSel(1);
    list.DeleteString(0);
    list.ResetContent();
    list.SetView(nullptr);
    // The second letter sorts before the first, so both insertions report place 0. Deleting item 0
    // shifts the selection from 1 to 0 without a Selection call of its own, so a view must adjust
    // for that itself.
    std::vector<std::pair<EModelChange, int>> expected = {
        {EModelChange::ItemInserted, 0}, {EModelChange::ItemInserted, 0},
        {EModelChange::Selection, 1},    {EModelChange::ItemRemoved, 0},
        {EModelChange::ItemsReset, -1},
    };
    EXPECT_EQ(view.listChanges, expected);
}
