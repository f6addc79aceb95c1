#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestDialogs.h"
#include "platform/Backend.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtBrowser.h"
#include "platform/qt/QtDialogWindow.h"

namespace {

// Right to left, as every screen: the list sits at the right, the buttons at
// the left (x measured from the left edge as seen).
const char kDialog[] = R"(dialog 800
size 187 118
font "MS Sans Serif" 8
caption "اختبار"
style caption modalframe
control static -1 100 4 80 10 "ما هو نوع التربة ؟"
control listbox 1100 100 16 80 60 sort vscroll
control edit 1099 100 80 80 14
control button 11 10 16 60 14 "إضافة"
control button 1 10 91 60 14 "موافق"
control group -1 5 10 70 30 "أزرار"
)";

class CListDlg : public CDialog {
  public:
    CListDlg() : CDialog(Template(kDialog)) {
        OnClicked(11, [this] { ++nAdd; });
        OnSelChange(1100, [this] {
            ++nSelChange;
            strSelected = GetListBox(1100).GetText(GetListBox(1100).GetCurSel());
        });
        OnDblClk(1100, [this] { ++nDblClk; });
    }
    bool OnInitDialog() override {
        for (const char* s : {"طينية", "رملية", "صفراء", "پت", "جيرية", "بذرة"}) {
            GetListBox(1100).AddString(A(s));
        }
        GetListBox(1100).SetCurSel(0);
        return true;
    }
    int nAdd = 0, nSelChange = 0, nDblClk = 0;
    std::string strSelected;
};

class QtBackendTest : public ::testing::Test {
  protected:
    // Runs dlg modally; script runs once the window is on screen.
    int Run(CDialog& dlg, std::function<void(QWidget&)> script) {
        backend.SetShownHook([&](CDialog* pDialog, QWidget& window) {
            if (pDialog == &dlg) {
                script(window);
                // A script that forgot to end the dialog must not hang the test.
                if (!dlg.IsEnded()) {
                    ADD_FAILURE() << "dialog still open after the script";
                    dlg.EndDialog(-2);
                }
            }
        });
        return dlg.DoModal();
    }
    CQtBackend backend;
    CBackendScope scope{backend};
};

QListWidget* List(QWidget& window) {
    return window.findChild<QListWidget*>();
}

QPushButton* Button(QWidget& window, const QString& strText) {
    for (auto* b : window.findChildren<QPushButton*>()) {
        if (b->text() == strText) {
            return b;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(QtBackendTest, ListShowsItsModelInCollatedOrderAndClicksReachTheHandler) {
    CListDlg dlg;
    int nResult = Run(dlg, [&](QWidget& window) {
        QListWidget* list = List(window);
        ASSERT_NE(list, nullptr);
        const CListBox& model = dlg.GetListBox(1100);
        ASSERT_EQ(list->count(), model.GetCount());
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
        }
        // Arabic order, with the Persian پ after ب, not first as in bytes.
        EXPECT_EQ(shown, (QStringList{"بذرة", "پت", "جيرية", "رملية", "صفراء", "طينية"}));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(dlg.nSelChange, 0) << "programmatic selection raised a notification";

        QRect rect = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(dlg.nSelChange, 1);
        EXPECT_EQ(dlg.strSelected, A("جيرية"));
        EXPECT_EQ(model.GetCurSel(), 2);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(dlg.nDblClk, 1);

        // A programmatic change shows at once and notifies nobody.
        dlg.GetListBox(1100).AddString(A("أ"));
        dlg.GetListBox(1100).SetCurSel(0);
        EXPECT_EQ(list->item(0)->text(), QString("أ"));
        EXPECT_TRUE(list->item(0)->isSelected());
        EXPECT_EQ(dlg.nSelChange, 1);

        QPushButton* add = Button(window, "إضافة");
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(dlg.nAdd, 1);
        EXPECT_FALSE(dlg.IsEnded());
        QTest::mouseClick(Button(window, "موافق"), Qt::LeftButton);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(backend.GetWindow(dlg), nullptr) << "the window went with the run";
}

TEST_F(QtBackendTest, EscapeEndsTheModalRunAndEnterPressesTheFocusedButton) {
    CListDlg escape;
    EXPECT_EQ(Run(escape, [](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); }),
              IDCANCEL);

    CListDlg enter;
    int nResult = Run(enter, [&](QWidget& window) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(QApplication::focusWidget(), List(window)) << "the model's first tab stop";
        QPushButton* add = Button(window, "إضافة");
        add->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(enter.GetFocusID(), 11) << "the widget's focus reached the model";
        QTest::keyClick(add, Qt::Key_Return);
        EXPECT_EQ(enter.nAdd, 1) << "Enter on a focused push button clicks it";
        EXPECT_FALSE(enter.IsEnded());
        // In the edit Enter is the OK button.
        QLineEdit* edit = window.findChild<QLineEdit*>();
        edit->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(edit, "12");
        EXPECT_EQ(enter.GetEdit(1099).GetWindowText(), "12");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(enter.nAdd, 1);
}

TEST_F(QtBackendTest, ReadsRightToLeftAtTheTemplatePositions) {
    CListDlg dlg;
    const char* shot = std::getenv("FULBEX_SHOT");
    Run(dlg, [&](QWidget& window) {
        EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(window.windowTitle(), QString("اختبار"));
        QListWidget* list = List(window);
        QPushButton* ok = Button(window, "موافق");
        EXPECT_GT(list->geometry().left(), ok->geometry().right())
            << "x is measured from the left as seen: the list stands right of the buttons";
        // Same dialog units give the same pixels for both.
        EXPECT_EQ(list->geometry().top(), Button(window, "إضافة")->geometry().top());
        // Dialog units from the dialog font's metrics.
        const CDialogUnits& units = static_cast<CQtDialogWindow&>(window).GetUnits();
        QFontMetrics metrics(window.font());
        EXPECT_EQ(units.nBaseY, metrics.height());
        CRectDU px = units.ToPixels(dlg.GetListBox(1100).GetTemplate().rect);
        EXPECT_EQ(list->geometry(), QRect(px.x, px.y, px.cx, px.cy));
        EXPECT_EQ(window.size(), QSize(units.ToPixelsX(187), units.ToPixelsY(118)));
        QLabel* label = window.findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_TRUE(label->alignment() & Qt::AlignAbsolute);
        // The group box lies beneath the buttons it frames, and lets clicks through.
        QGroupBox* group = window.findChild<QGroupBox*>();
        EXPECT_TRUE(group->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(window.childAt(Button(window, "إضافة")->geometry().center()),
                  Button(window, "إضافة"));
        // A picture of the dialog, for eyes: FULBEX_SHOT=/tmp/dialog.png.
        QPixmap pixmap = window.grab();
        EXPECT_FALSE(pixmap.isNull());
        if (shot) {
            EXPECT_TRUE(pixmap.save(QString(shot)));
        }
        QTest::keyClick(&window, Qt::Key_Escape);
    });
}

TEST_F(QtBackendTest, GridShowsItsHeaderRowAndTracksTheCurrentRow) {
    CDialog dlg(Template(R"(dialog 801
size 300 120
control grid 1106 10 10 280 80 "عناصر البيئة والنبات" "الخصائص" "الظواهر الموجودة" cols=3 rows=2 fixedrows=1 colwidths=80,80
control button 1 10 95 60 14 "موافق"
)"));
    Run(dlg, [&](QWidget& window) {
        auto* table = window.findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        CMSFlexGrid& grid = dlg.GetGrid(1106);
        EXPECT_EQ(table->rowCount(), 1) << "row 0 is the header";
        EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QString("الظواهر الموجودة"));
        for (const char* v : {"ورقة", "ساق"}) {
            long r = grid.GetRows() - 1;
            grid.SetTextMatrix(r, 0, A("النبات"));
            grid.SetTextMatrix(r, 2, A(v));
            grid.SetRows(grid.GetRows() + 1);
        }
        grid.SetColAlignment(2, flexAlignCenterCenter);
        EXPECT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->item(1, 2)->text(), QString("ساق"));
        EXPECT_TRUE(table->item(1, 2)->textAlignment() & Qt::AlignHCenter);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(1, 0)).center());
        EXPECT_EQ(grid.GetRow(), 2);
        grid.RemoveItem(1);
        EXPECT_EQ(table->rowCount(), 2);
        EXPECT_EQ(table->item(0, 2)->text(), QString("ساق"));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(QtBackendTest, BrowserOpensALocalPageAtItsAnchor) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "fulbex-qt-browser";
    fs::create_directories(dir / "help");
    // A manual saved as Windows-1256 reads as Arabic.
    std::ofstream(dir / "help" / "user_manual.htm", std::ios::binary)
        << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1256\"></head><body><p>"
        << A("مساعدة") << "</p><a name=\"D4\"></a><p>D4</p></body></html>";
    CDialog dlg(
        Template("dialog 802\nsize 200 150\ncontrol browser 1159 5 5 190 120\n"
                 "control button 1 5 130 50 14 \"OK\"\n"));
    Run(dlg, [&](QWidget& window) {
        CWebBrowser2& browser = dlg.GetBrowser(1159);
        browser.Navigate(A((dir / "help" / "user_manual.htm").string() + "#D4"));
        auto* w = window.findChild<CQtBrowser*>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->source().fragment(), QString("D4"));
        EXPECT_TRUE(w->toPlainText().contains(QString("مساعدة")));
        dlg.EndDialog(IDOK);
    });
    fs::remove_all(dir);
    EXPECT_EQ(CQtBrowser::DecodeHtml("<p>\xd9\x85</p>"), QString("<p>م</p>")) << "UTF-8 by default";
}

TEST_F(QtBackendTest, HandlerMayRefillTheListThatNotified) {
    // A cascade refills lists from inside a selection change, this one included.
    CListDlg dlg;
    dlg.OnSelChange(1100, [&] {
        CListBox& list = dlg.GetListBox(1100);
        std::string strPicked = list.GetText(list.GetCurSel());
        list.ResetContent();
        for (const char* s : {"ب", "ا", "ج"}) {
            list.AddString(A(s));
        }
        list.AddString(strPicked);
        list.SetCurSel(0);
        ++dlg.nSelChange;
    });
    Run(dlg, [&](QWidget& window) {
        QListWidget* list = List(window);
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(list->count() - 1)).center());
        }
        EXPECT_EQ(dlg.nSelChange, 3);
        EXPECT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(0)->text(), QString("ا"));
        EXPECT_TRUE(list->item(0)->isSelected());
        QTest::keyClick(&window, Qt::Key_Escape);
    });
}

TEST_F(QtBackendTest, MessageBoxIsCaptionedWithTheTitle) {
    QString strTitle, strText;
    backend.SetShownHook([&](CDialog* pDialog, QWidget& window) {
        EXPECT_EQ(pDialog, nullptr);
        strTitle = window.windowTitle();
        strText = window.findChild<QLabel*>("qt_msgbox_label")->text();
        QTest::keyClick(&window, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageBox(A("ادخل التاريخ بهذا الشكل dd/mm/yyyy")), IDOK);
    EXPECT_EQ(strTitle, QString("Talvik of Fulbex"));
    EXPECT_EQ(strText, QString("ادخل التاريخ بهذا الشكل dd/mm/yyyy"));
}

TEST_F(QtBackendTest, SettingsKeepTheRecentFileList) {
    QStandardPaths::setTestModeEnabled(true);  // a folder of its own, not the user's
    CRecentFileList list;
    list.Add("/home/مستخدم/Fulbex.KB");  // a file-system path, UTF-8
    list.Add("/kb/Other.KB");
    list.WriteList(backend.Settings());
    CQtSettingsStore reopened;
    EXPECT_EQ(reopened.Read("Recent File List", "File2"), "/home/مستخدم/Fulbex.KB");
    CRecentFileList again;
    again.ReadList(reopened);
    EXPECT_EQ(again.GetFiles(), list.GetFiles());
    CRecentFileList().WriteList(reopened);
    EXPECT_FALSE(reopened.Read("Recent File List", "File1"));
    QFile::remove(QSettings("Fulbex", QString::fromStdString(GetAppTitle())).fileName());
}

int main(int argc, char** argv) {
    // Offscreen unless told otherwise, also when the test list is discovered at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST_F(QtBackendTest, ContextMenuOpensOnRightClickAndShiftF10AndSelectsTheItemUnderTheMouse) {
    CListDlg dlg;
    CListBox& model = dlg.GetListBox(1100);
    model.SetContextMenu({A("لماذا؟"), A("أخرى")});
    std::vector<std::pair<int, std::string>> chosen;
    dlg.OnMenuCommand(1100, [&] {
        chosen.emplace_back(model.GetMenuCommand(), model.GetText(model.GetCurSel()));
    });
    // Chooses entry nEntry of the menu once it is up.
    auto chooseWhenShown = [](int nEntry, QStringList* pShown) {
        QTimer::singleShot(0, [nEntry, pShown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            for (QAction* action : menu->actions()) *pShown << action->text();
            EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
            for (int n = 0; n <= nEntry; ++n) QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };
    Run(dlg, [&](QWidget& window) {
        QListWidget* list = List(window);
        ASSERT_NE(list, nullptr);
        QStringList shown;
        chooseWhenShown(0, &shown);
        QRect rect = list->visualItemRect(list->item(3));
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                                list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &event);
        EXPECT_EQ(shown, (QStringList{"لماذا؟", "أخرى"}));

        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        chooseWhenShown(1, &shown);
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QTest::mouseClick(Button(window, "موافق"), Qt::LeftButton);
    });
    // The right click selected the item under it first, as a left click would.
    std::vector<std::pair<int, std::string>> expected = {{0, A("رملية")}, {1, A("رملية")}};
    EXPECT_EQ(chosen, expected);
}
