// The keyboard and the eyes on the real widgets: real key presses, the focus
// ring, whole texts as tooltips, and the picture page shown from its start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <fstream>

#include "QtDialogFixture.h"
#include "TestDialogs.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtBrowser.h"

namespace {

// The list at the right with the edit below it, the buttons at the left.
const char kDialog[] = R"(dialog 810
size 187 118
caption "اختبار"
style caption modalframe
control static -1 100 4 80 10 "ما هو نوع التربة ؟"
control listbox 1100 100 16 80 60 sort vscroll
control edit 1099 100 80 80 14
control button 11 10 16 60 14 "إضافة"
control button 1 10 91 60 14 "موافق"
control grid 1106 10 40 60 40 "عنوان" cols=1 rows=3 fixedrows=1
)";

class CListDlg : public CDialog {
  public:
    CListDlg() : CDialog(Template(kDialog)) {
        OnDblClk(1100, [this] { ++nDblClk; });
    }
    bool OnInitDialog() override {
        for (const char* s : {"طينية", "رملية", "سيبرودينيل 37.5% وفلوديوكسونيل 25% WG"}) {
            GetListBox(1100).AddString(A(s));
        }
        GetListBox(1100).SetCurSel(0);
        return true;
    }
    int nDblClk = 0;
};

class QtKeyboardTest : public CQtDialogTest {};

// The tooltip a help event over pos of the view's viewport brings up.
QString TipAt(QAbstractItemView& view, QPoint pos) {
    QToolTip::hideText();
    // The tip goes away on a timer of its own.
    for (int n = 0; n < 100 && QToolTip::isVisible(); ++n) {
        QTest::qWait(10);
    }
    QHelpEvent help(QEvent::ToolTip, pos, view.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

// An item or cell too long for its column shows its whole text as a tooltip;
// one that fits shows none.
TEST_F(QtKeyboardTest, TextsThatDoNotFitShowWholeAsTooltips) {
    CListDlg dlg;
    Run(dlg, [&](QWidget& window) {
        QListWidget* list = List(window);
        const QString strLong = QString::fromUtf8("سيبرودينيل 37.5% وفلوديوكسونيل 25% WG");
        for (int n = 0; n < list->count(); ++n) {
            const QString strTip = TipAt(*list, list->visualItemRect(list->item(n)).center());
            EXPECT_EQ(strTip, list->item(n)->text() == strLong ? strLong : QString())
                << list->item(n)->text().toStdString();
        }
        dlg.GetGrid(1106).SetTextMatrix(1, 0, A("سيبرودينيل 37.5% وفلوديوكسونيل 25% WG"));
        dlg.GetGrid(1106).SetTextMatrix(2, 0, A("بذرة"));
        auto* grid = window.findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(TipAt(*grid, grid->visualItemRect(grid->item(0, 0)).center()), strLong);
        EXPECT_EQ(TipAt(*grid, grid->visualItemRect(grid->item(1, 0)).center()), QString());
        dlg.EndDialog(IDOK);
    });
}

// A picture page wider than the dialog: the dialog grows to show the sheet
// whole where the screen has room, and opens at the start of the right-to-left
// page, its right edge, in any case.
TEST_F(QtKeyboardTest, APicturePageOpensAtItsRightEdgeAndTheDialogGrowsToShowIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "fulbex-qt-picture";
    fs::create_directories(dir);
    QImage sheet(700, 120, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.fillRect(0, 0, 16, 120, Qt::blue);   // the sheet's left edge
        painter.fillRect(684, 0, 16, 120, Qt::red);  // its right edge, where it starts
    }
    ASSERT_TRUE(sheet.save(QString::fromStdString((dir / "sheet.png").string())));
    std::ofstream(dir / "1.htm") << "<img src=\"sheet.png\"></img>";
    for (bool bFit : {true, false}) {
        SCOPED_TRACE(bFit ? "fitpage" : "fixed size");
        CDialog dlg(Template(std::string("dialog 803\nsize 291 188\nstyle caption center\n"
                                         "control browser 1159 11 12 271 143") +
                             (bFit ? " fitpage" : "") +
                             "\ncontrol button 1 120 160 50 14 \"OK\" default\n"));
        dlg.GetBrowser(1159);
        Run(dlg, [&](QWidget& window) {
            const QSize before = window.size();
            dlg.GetBrowser(1159).Navigate((dir / "1.htm").string());
            QTest::qWait(50);
            auto* w = window.findChild<CQtBrowser*>();
            ASSERT_NE(w, nullptr);
            const QImage shot = w->viewport()->grab().toImage();
            // The rightmost column the page paints (inside the document's margin).
            const int nMargin = static_cast<int>(w->document()->documentMargin());
            const int nRight = shot.width() - nMargin - 2;
            EXPECT_EQ(shot.pixelColor(nRight, 40), QColor(Qt::red)) << "the right edge shows first";
            const bool bWhole = shot.pixelColor(nMargin + 2, 40) == QColor(Qt::blue);
            EXPECT_EQ(bWhole, bFit) << "the whole sheet shows only where the dialog grew";
            EXPECT_EQ(window.width() > before.width(), bFit);
            // The button stays below the page and centred under it.
            auto* ok = Button(window, "OK");
            ASSERT_NE(ok, nullptr);
            EXPECT_GE(ok->geometry().top(), w->geometry().bottom());
            EXPECT_NEAR(ok->geometry().center().x(), w->geometry().center().x(), 8);
            dlg.EndDialog(IDOK);
        });
    }
    fs::remove_all(dir);
}

// Real key presses: Enter and Space on the list are its double-click and
// leave the dialog open, Tab goes the reading order, Arabic-Indic digits typed
// into an edit reach the model as digits, and the focus ring follows.
TEST_F(QtKeyboardTest, KeysOnTheWidgetsGoTheModelsWay) {
    CListDlg dlg;
    Run(dlg, [&](QWidget& window) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QListWidget* list = List(window);
        ASSERT_EQ(QApplication::focusWidget(), list);
        for (Qt::Key nKey : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QTest::keyClick(list, nKey);
        }
        EXPECT_EQ(dlg.nDblClk, 3);
        EXPECT_FALSE(dlg.IsEnded()) << "Enter in a list never ends the dialog";
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(dlg.GetListBox(1100).GetCurSel(), 1) << "arrows move the model's selection";

        // The list and "إضافة" share the top line, right to left; the edit and
        // "موافق" follow below.
        std::vector<int> listVisited;
        for (int n = 0; n < 4; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            listVisited.push_back(dlg.GetFocusID());
        }
        EXPECT_EQ(listVisited, (std::vector<int>{11, 1106, 1099, 1}));
        auto* grid = window.findChild<QTableWidget*>();
        grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_FALSE(dlg.IsEnded()) << "Enter on the grid never ends the dialog";

        QLineEdit* edit = window.findChild<QLineEdit*>();
        edit->setFocus();
        QApplication::processEvents();
        // As an Arabic keyboard types them (QTest types ASCII only).
        for (QChar c : QString::fromUtf8("١٥/١١/٢٠٢٦")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(dlg.GetEdit(1099).GetWindowText(), "15/11/2026");
        EXPECT_EQ(edit->text(), QString("15/11/2026"));
        // The ring stands around the focused control.
        QWidget* ring = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->isVisible() &&
                w->geometry().contains(edit->geometry()) && w->geometry() != edit->geometry() &&
                w->width() < edit->width() + 10) {
                ring = w;
            }
        }
        EXPECT_NE(ring, nullptr) << "no focus ring around the edit";
        dlg.EndDialog(IDOK);
    });
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
