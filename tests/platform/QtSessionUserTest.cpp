// The real widgets as a session's user meets them: input a person could not
// give changes nothing, a click on the selected item is heard, and what the
// session reads back is what the widgets show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "TestDialogs.h"
#include "platform/Backend.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtSessionBackend.h"
#include "platform/qt/QtSessionUser.h"

namespace {

const char kDialog[] = R"(dialog 810
size 187 118
font "MS Sans Serif" 8
caption "اختبار"
style caption modalframe
control listbox 1100 100 16 80 60 vscroll
control listbox 1101 100 80 80 30 disabled
control button 11 10 16 60 14 "إضافة"
control button 12 10 34 60 14 "حذف" disabled
control button 13 10 52 60 14 "مخفي" hidden
control check 14 10 70 60 14 "تأكيد" disabled
control button 1 10 91 60 14 "موافق"
)";

class CCountingDlg : public CDialog {
  public:
    CCountingDlg() : CDialog(Template(kDialog)) {
        for (int nID : {11, 12, 13, 14}) {
            OnClicked(nID, [this, nID] { strHeard += "click " + std::to_string(nID) + ";"; });
        }
        for (int nID : {1100, 1101}) {
            OnSelChange(nID, [this, nID] { strHeard += "sel " + std::to_string(nID) + ";"; });
        }
        OnDblClk(1100, [this] { strHeard += "dbl 1100;"; });
    }
    bool OnInitDialog() override {
        for (int nID : {1100, 1101}) {
            for (const char* s : {"طينية", "رملية", "صفراء"}) {
                GetListBox(nID).AddString(A(s));
            }
            GetListBox(nID).SetCurSel(1);  // a screen's own choice: nothing heard
        }
        return true;
    }
    std::string strHeard;
};

// Plays the dialog with a test's script once its window is up, as a session
// would, then ends it.
class CScriptDriver : public CSessionDriver {
  public:
    void OnOpened(CDialog&) override {}
    void Drive(CDialog& dialog) override {
        if (script) {
            script(dialog);
        }
        dialog.EndDialog(IDCANCEL);
    }
    void OnClosed(CDialog&) override {}
    void OnRefused(CDialog&) override {}
    // Keeps each box as the driver met it and presses its first button.
    std::size_t OnMessageBox(const CSessionMessageBox& box) override {
        listBoxes.push_back(box);
        return 0;
    }
    std::vector<CSessionMessageBox> listBoxes;
    void OnShellOpen(const std::string&) override {}
    std::function<void(CDialog&)> script;
};

class QtSessionUserTest : public ::testing::Test {
  protected:
    void Run(std::function<void(CQtDialogWindow&)> script) {
        driver.script = [&](CDialog& dialog) { script(*backend.GetDialogWindow(dialog)); };
        dlg.DoModal();
    }
    CScriptDriver driver;
    CQtSessionBackend backend{driver};
    CBackendScope scope{backend};
    CCountingDlg dlg;
};

void ClickMiddle(QWidget* pWidget) {
    ASSERT_NE(pWidget, nullptr);
    QTest::mouseClick(pWidget, Qt::LeftButton, {}, pWidget->rect().center());
}

void ClickItem(QWidget* pWidget, int nRow) {
    auto* pList = qobject_cast<QListWidget*>(pWidget);
    ASSERT_NE(pList, nullptr);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                      pList->visualItemRect(pList->item(nRow)).center());
}

}  // namespace

TEST_F(QtSessionUserTest, ClicksOnDisabledOrHiddenControlsChangeNothing) {
    Run([&](CQtDialogWindow& window) {
        ClickMiddle(window.GetControlWidget(12));     // disabled button
        ClickMiddle(window.GetControlWidget(13));     // hidden button
        ClickMiddle(window.GetControlWidget(14));     // disabled check box
        ClickItem(window.GetControlWidget(1101), 0);  // an item of a disabled list
        QTest::keyClick(window.GetControlWidget(1101), Qt::Key_Down);
    });
    EXPECT_EQ(dlg.strHeard, "");
    EXPECT_EQ(dlg.GetButton(14).GetCheck(), 0);
    EXPECT_EQ(dlg.GetListBox(1101).GetCurSel(), 1);
}

TEST_F(QtSessionUserTest, AClickOnTheSelectedItemIsHeardAsASelectionChange) {
    Run([&](CQtDialogWindow& window) {
        ClickItem(window.GetControlWidget(1100), 1);  // already selected by the screen
        ClickItem(window.GetControlWidget(1100), 1);
        ClickItem(window.GetControlWidget(1100), 2);
        ClickMiddle(window.GetControlWidget(11));
    });
    EXPECT_EQ(dlg.strHeard, "sel 1100;sel 1100;sel 1100;click 11;");
    EXPECT_EQ(dlg.GetListBox(1100).GetCurSel(), 2);
}

TEST_F(QtSessionUserTest, TheUserReadsAndActsOnTheWidgets) {
    CQtSessionUser user(backend);
    Run([&](CQtDialogWindow& window) {
        // What is drawn, not what the model holds: a widget hidden behind the
        // model's back reads as hidden.
        EXPECT_TRUE(user.IsShown(dlg.GetButton(11)));
        EXPECT_FALSE(user.IsShown(dlg.GetButton(13)));
        EXPECT_FALSE(user.IsEnabled(dlg.GetButton(12)));
        window.GetControlWidget(11)->hide();
        EXPECT_FALSE(user.IsShown(dlg.GetButton(11)));
        window.GetControlWidget(11)->show();
        EXPECT_EQ(user.Highlighted(dlg.GetListBox(1100)), 1);
        EXPECT_EQ(user.Items(dlg.GetListBox(1100)).size(), 3u);

        EXPECT_TRUE(user.Select(dlg.GetListBox(1100), 0));
        EXPECT_TRUE(user.PressKey(dlg.GetListBox(1100), "Down"));
        EXPECT_FALSE(user.PressKey(dlg.GetListBox(1100), "NoSuchKey"));
        EXPECT_TRUE(user.Click(dlg.GetButton(11)));
        // On the item selected: a click heard, then the double click.
        EXPECT_TRUE(user.DoubleClick(dlg.GetListBox(1100), 1));
    });
    EXPECT_EQ(dlg.strHeard, "sel 1100;sel 1100;click 11;sel 1100;dbl 1100;");
    EXPECT_EQ(dlg.GetListBox(1100).GetCurSel(), 1);
}

// The real box's buttons as it shows them, and the one the driver chose
// clicked: here Yes, against the question's default.
TEST_F(QtSessionUserTest, AMessageBoxIsAnsweredByClickingTheButtonTheDriverChose) {
    int nQuestion = 0;
    int nNotice = 0;
    Run([&](CQtDialogWindow&) {
        nQuestion = ShowMessageBox(std::string("?"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        nNotice = ShowMessageBox(std::string("!"));
    });
    EXPECT_EQ(nQuestion, IDYES);
    EXPECT_EQ(nNotice, IDOK);
    ASSERT_EQ(driver.listBoxes.size(), 2u);
    EXPECT_EQ(driver.listBoxes[0].strText, "?");
    EXPECT_EQ(driver.listBoxes[0].listButtons, (std::vector<std::string>{"نعم", "لا"}));
    EXPECT_EQ(driver.listBoxes[0].nDefault, 1u);
    EXPECT_EQ(driver.listBoxes[1].listButtons, (std::vector<std::string>{"موافق"}));
    EXPECT_EQ(driver.listBoxes[1].nDefault, 0u);
}
