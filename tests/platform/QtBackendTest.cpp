/*
 * Exercises dialogs described in a text template as the Qt widgets they become, and checks that
 * model and widgets agree in both directions. Most tests build a CDialog, hand Run a callback that
 * receives the shown window, and drive it there with synthetic mouse and key events or with calls
 * on the model. Each such callback finishes by ending the dialog, through a key, a button or
 * EndDialog, and the code after Run then looks at the result. Strings for the model mostly pass
 * through A(), while widget texts are compared as QString. The message box and settings tests work
 * without a dialog, and main prepares the platform and the QApplication before any test runs.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QtDialogFixture.h"
#include "TestDialogs.h"
#include "platform/Backend.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtBrowser.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtGroupBox.h"
#include "platform/qt/QtText.h"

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

// Shared dialog on the kDialog template. Its handlers count what the backend reports, so a test
// can tell a user action, which raises a count, from a change made by the program, which must
// leave the counts alone.
class CListDlg : public CDialog {
  public:
    // Handlers are registered in the constructor, so they are in place before OnInitDialog selects
    // a row; a notification from that SetCurSel would show up in nSelChange.
    CListDlg() : CDialog(Template(kDialog)) {
        OnClicked(11, [this] { ++nAdd; });
        OnSelChange(1100, [this] {
            ++nSelChange;
            // Read back from the model inside the handler, so strSelected is right only if the
            // model's selection was updated before the notification went out.
            strSelected = GetListBox(1100).GetText(GetListBox(1100).GetCurSel());
        });
        OnDblClk(1100, [this] { ++nDblClk; });
    }
    bool OnInitDialog() override {
        // Added out of order on purpose: the template gives this list the sort style, and the
        // position of an item comes from collation, not from this sequence. Tests that click by
        // index rely on the sorted order.
        for (const char* s : {"طينية", "رملية", "صفراء", "پت", "جيرية", "بذرة"}) {
            GetListBox(1100).AddString(A(s));
        }
        // Index 0 is the first item after sorting, "بذرة", although it is added last.
        GetListBox(1100).SetCurSel(0);
        return true;
    }
    int nAdd = 0, nSelChange = 0, nDblClk = 0;
    std::string strSelected;
};

class QtBackendTest : public CQtDialogTest {};

}  // namespace

// Follows one list from filling to closing. The first half compares the widget with the model row
// by row, the second sends user input and changes from the program in turn and watches which of
// them raise the counters.
TEST_F(QtBackendTest, ListShowsItsModelInCollatedOrderAndClicksReachTheHandler) {
    CListDlg dlg;
    int nResult = Run(dlg, [&](QWidget& window) {
        QListWidget* list = List(window);
        // A fatal ASSERT_ returns from this callback, not from the test body, so control goes back
        // to Run.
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

        // Row 2 is "جيرية" in the sorted list, and row 0 is current, so this click is a real
        // change of selection.
        QRect rect = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(dlg.nSelChange, 1);
        EXPECT_EQ(dlg.strSelected, A("جيرية"));
        EXPECT_EQ(model.GetCurSel(), 2);
        // The row is already selected, so the double click adds to nDblClk but leaves nSelChange
        // at 1, which is checked again further down.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(dlg.nDblClk, 1);

        // A programmatic change shows at once and notifies nobody.
        dlg.GetListBox(1100).AddString(A("أ"));
        // The new item sorts to the front and pushes the others down by one. Selecting index 0
        // therefore moves the highlight from "جيرية", now at 3, to the newcomer.
        dlg.GetListBox(1100).SetCurSel(0);
        EXPECT_EQ(list->item(0)->text(), QString("أ"));
        EXPECT_TRUE(list->item(0)->isSelected());
        EXPECT_EQ(dlg.nSelChange, 1);

        QPushButton* add = Button(window, "إضافة");
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(dlg.nAdd, 1);
        EXPECT_FALSE(dlg.IsEnded());
        // Button 1 ends the run with IDOK, so this click has to come last in the callback.
        QTest::mouseClick(Button(window, "موافق"), Qt::LeftButton);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(backend.GetWindow(dlg), nullptr) << "the window went with the run";
}

// Covers the keyboard paths out of a modal run. Where Enter goes depends on the focus: a focused
// push button takes it as a click, while from the edit it acts as the OK button.
TEST_F(QtBackendTest, EscapeEndsTheModalRunAndEnterPressesTheFocusedButton) {
    CListDlg escape;
    EXPECT_EQ(Run(escape, [](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); }),
              IDCANCEL);

    CListDlg enter;
    int nResult = Run(enter, [&](QWidget& window) {
        window.activateWindow();
        // Keyboard focus belongs to the active window, so focusWidget() means little until
        // activation has gone through.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(QApplication::focusWidget(), List(window)) << "the model's first tab stop";
        QPushButton* add = Button(window, "إضافة");
        add->setFocus();
        // Gives pending events a chance to run before the model is asked for its focus ID.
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
        // Typed characters must already be in the model while the edit still has the focus, not
        // just after it leaves or the dialog closes.
        EXPECT_EQ(enter.GetEdit(1099).GetWindowText(), "12");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(nResult, IDOK);
    // Still 1: the Enter that closed the dialog from the edit did not also click the button that
    // had the focus earlier.
    EXPECT_EQ(enter.nAdd, 1);
}

// Checks that right-to-left layout affects reading direction but does not mirror positions.
// Template x values count from the left edge, so the geometry expected here follows from the
// template numbers and the unit conversion alone.
TEST_F(QtBackendTest, ReadsRightToLeftAtTheTemplatePositions) {
    CListDlg dlg;
    // Null when the variable is unset; the window is then still grabbed, but no file is written.
    const char* shot = std::getenv("FULBEX_SHOT");
    Run(dlg, [&](QWidget& window) {
        EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(window.windowTitle(), QString("اختبار"));
        QListWidget* list = List(window);
        QPushButton* ok = Button(window, "موافق");
        // In dialog units the list starts at x 100 and the OK button ends at 10 + 60 = 70, so the
        // list stays on the right after conversion to pixels.
        EXPECT_GT(list->geometry().left(), ok->geometry().right())
            << "x is measured from the left as seen: the list stands right of the buttons";
        // Same dialog units give the same pixels for both.
        EXPECT_EQ(list->geometry().top(), Button(window, "إضافة")->geometry().top());
        // Dialog units from the dialog font's metrics.
        const CDialogUnits& units = static_cast<CQtDialogWindow&>(window).GetUnits();
        QFontMetrics metrics(window.font());
        EXPECT_EQ(units.nBaseY, metrics.height());
        // The expected rectangle comes from the window's own units, so the check holds for
        // whatever font the platform substitutes for the one named in the template.
        CRectDU px = units.ToPixels(dlg.GetListBox(1100).GetTemplate().rect);
        EXPECT_EQ(list->geometry(), QRect(px.x, px.y, px.cx, px.cy));
        EXPECT_EQ(window.size(), QSize(units.ToPixelsX(187), units.ToPixelsY(118)));
        QLabel* label = window.findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        // In a right-to-left widget Qt swaps AlignLeft and AlignRight unless AlignAbsolute is set
        // too. Without the flag, AlignRight would put the text at the left.
        EXPECT_TRUE(label->alignment() & Qt::AlignAbsolute);
        // The group box lies beneath the buttons it frames, and lets clicks through.
        QGroupBox* group = window.findChild<QGroupBox*>();
        EXPECT_TRUE(group->testAttribute(Qt::WA_TransparentForMouseEvents));
        // In dialog units the button covers x 10 to 70 and y 16 to 30, inside the group's 5 to 75
        // and 10 to 40. Its centre thus lies within both, and the lookup must return the button.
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

// Runs one small dialog per combination of style line and CenterWindow call. It checks two
// independent results: whether the window is centred on the available screen area and whether it
// has a frame.
TEST_F(QtBackendTest, DialogStylesPlaceAndFrameTheWindow) {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // bCentred and bFrameless are the expected results; the other two fields are inputs. Centring
    // may come from the style or from code, and a caption or modalframe style is enough to keep
    // the frame.
    struct Case {
        const char* pszStyle;
        bool bCenterInCode;
        bool bCentred;
        bool bFrameless;
    } cases[] = {
        {"style modalframe center", false, true, false},
        {"style caption", false, false, false},
        {"style caption", true, true, false},
        {"", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszStyle);
        class CPlacedDlg : public CDialog {
          public:
            CPlacedDlg(const std::string& strSource, bool bCenter)
                : CDialog(Template(strSource)), m_bCenter(bCenter) {}
            bool OnInitDialog() override {
                // Called before the window is on the screen, so the request has to survive until
                // the window is placed.
                if (m_bCenter) {
                    CenterWindow();
                }
                return true;
            }
            // Set once by the constructor and read in OnInitDialog, when the choice takes effect.
            bool m_bCenter;
        } dlg(std::string("dialog 806\nsize 100 40\n") + c.pszStyle +
                  "\ncontrol button 1 5 5 50 14 \"موافق\"\n",
              c.bCenterInCode);
        Run(dlg, [&](QWidget& window) {
            // Within the few pixels of a window frame.
            QPoint offset = window.geometry().center() - area.center();
            // An equality between two booleans, so it works both ways: a window not meant to be
            // centred must lie more than 6 pixels off. For example, an offset of (2, -3) has
            // length 5 and counts as centred.
            EXPECT_EQ(offset.manhattanLength() <= 6, c.bCentred) << offset.x() << "," << offset.y();
            EXPECT_EQ(window.windowFlags().testFlag(Qt::FramelessWindowHint), c.bFrameless);
            dlg.EndDialog(IDOK);
        });
    }
}

// Takes three boxes through the same checks: a titled one with default alignment, one marked left,
// and one with an empty title. Geometry comes from FrameRect and TitleRect, and the painted result
// is then sampled pixel by pixel.
TEST_F(QtBackendTest, GroupBoxTitleSitsOnTheTopLineInsideTheFrame) {
    CDialog dlg(Template(R"(dialog 804
size 296 100
font "Tahoma" 12
control group -1 152 10 134 32 "استخلاص المعرفة"
control group -1 10 10 134 32 "اختبار النظام" left
control group -1 10 50 134 32 ""
control button 1 10 85 60 14 "موافق"
)"));
    Run(dlg, [&](QWidget& window) {
        QList<CQtGroupBox*> boxes = window.findChildren<CQtGroupBox*>();
        ASSERT_EQ(boxes.size(), 3);
        for (CQtGroupBox* box : boxes) {
            SCOPED_TRACE(box->title().toStdString());
            QRect frame = box->FrameRect();
            QRect title = box->TitleRect();
            // Without a title there is nothing to make room for, so the frame fills the whole
            // widget and the remaining checks do not apply.
            if (box->title().isEmpty()) {
                EXPECT_TRUE(title.isEmpty());
                EXPECT_EQ(frame, box->rect());
                continue;
            }
            // Within the frame, kept in from both corners, across the top line.
            EXPECT_GT(title.left(), frame.left());
            EXPECT_LT(title.right(), frame.right());
            EXPECT_LT(title.top(), frame.top());
            EXPECT_GT(title.bottom(), frame.top());
            EXPECT_GE(title.width(), box->fontMetrics().horizontalAdvance(box->title()));
            bool bRight = box->alignment() & Qt::AlignRight;
            // Compares the gaps on both sides of the title. The title must be nearer the right
            // corner exactly when the box is right aligned, so one line covers both alignments.
            EXPECT_EQ(frame.right() - title.right() < title.left() - frame.left(), bRight)
                << "on the side the template says, as seen";
            // The line is drawn beside the title and broken behind it.
            QImage image = box->grab().toImage();
            int y = frame.top();
            // Samples the short stretch of line between the title and its nearer corner. With a
            // right-aligned title from x 60 to 120, xLine is 122, just outside it, and xGap is 61,
            // just inside its far end.
            int xLine = bRight ? title.right() + 2 : title.left() - 2;
            int xGap = bRight ? title.left() + 1 : title.right() - 1;
            EXPECT_EQ(image.pixel(xLine, y), box->palette().color(QPalette::Dark).rgb());
            // A dark pixel here would mean that the frame line runs on through the title.
            EXPECT_NE(image.pixel(xGap, y), box->palette().color(QPalette::Dark).rgb());
        }
        dlg.EndDialog(IDOK);
    });
}

// Changes the grid through the model while it is shown and checks the table after it. Model rows
// count the header and table rows do not, so model row r is table row r - 1.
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
            // The last row is kept empty as the place for the next entry: fill it, then append
            // another. From 2 rows the two values go to model rows 1 and 2 and leave 4 rows, which
            // the table shows as 3.
            long r = grid.GetRows() - 1;
            grid.SetTextMatrix(r, 0, A("النبات"));
            grid.SetTextMatrix(r, 2, A(v));
            grid.SetRows(grid.GetRows() + 1);
        }
        // Set after the cells were filled, so the alignment has to reach items that already exist.
        grid.SetColAlignment(2, flexAlignCenterCenter);
        EXPECT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->item(1, 2)->text(), QString("ساق"));
        EXPECT_TRUE(table->item(1, 2)->textAlignment() & Qt::AlignHCenter);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(1, 0)).center());
        // Table row 1 is model row 2.
        EXPECT_EQ(grid.GetRow(), 2);
        // Takes out model row 1, "ورقة", so "ساق" moves up from table row 1 to table row 0.
        grid.RemoveItem(1);
        EXPECT_EQ(table->rowCount(), 2);
        EXPECT_EQ(table->item(0, 2)->text(), QString("ساق"));
        dlg.EndDialog(IDOK);
    });
}

// Covers what the user sees and does in a grid: the column layout first, then row movement by
// mouse and keys, including both ends. The column widths are left to the backend here.
TEST_F(QtBackendTest, GridIsARightToLeftTableWhoseCurrentRowFollowsKeysAndClicks) {
    // No widths in the template: the header decides the first columns, the
    // value column takes the rest.
    CDialog dlg(Template(R"(dialog 803
size 459 120
control grid 1106 59 10 378 72 "عناصر البيئة والنبات" "الخصائص" "الظواهر الموجودة" cols=3 rows=2 fixedrows=1
control button 1 10 95 60 14 "موافق"
)"));
    int nClicks = 0;
    dlg.OnClicked(1106, [&] { ++nClicks; });
    Run(dlg, [&](QWidget& window) {
        auto* table = window.findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        CMSFlexGrid& grid = dlg.GetGrid(1106);
        for (const char* v : {"تبقع", "اصفرار", "ذبول", "تجعد"}) {
            // Same fill-then-append pattern as in the previous test: four values take the model
            // from 2 rows to 6, so the table has 5, the last one empty.
            long r = grid.GetRows() - 1;
            grid.SetTextMatrix(r, 0, A("الأوراق"));
            grid.SetTextMatrix(r, 1, A("اللون"));
            grid.SetTextMatrix(r, 2, A(v));
            grid.SetRows(grid.GetRows() + 1);
        }
        ASSERT_EQ(table->rowCount(), 5);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // Right to left: column 0 at the right, the value column at the left and widest.
        QHeaderView* header = table->horizontalHeader();
        EXPECT_EQ(table->layoutDirection(), Qt::RightToLeft);
        // Section positions are measured from the left of the viewport, so a larger value lies
        // further right. Descending positions for columns 0, 1 and 2 mean right-to-left order.
        EXPECT_GT(header->sectionViewportPosition(0), header->sectionViewportPosition(1));
        EXPECT_GT(header->sectionViewportPosition(1), header->sectionViewportPosition(2));
        EXPECT_GT(table->columnWidth(2), table->columnWidth(0));
        EXPECT_GT(table->columnWidth(2), table->columnWidth(1));
        // Every header text fits its column, at the header's own font.
        QFontMetrics metrics(header->font());
        for (int c = 0; c < 3; ++c) {
            QString text = table->horizontalHeaderItem(c)->text();
            EXPECT_GE(table->columnWidth(c), metrics.horizontalAdvance(text)) << c;
        }
        EXPECT_GE(header->height(), metrics.height());
        int nSpan = 0;
        for (int c = 0; c < 3; ++c) {
            nSpan += table->columnWidth(c);
        }
        EXPECT_LE(nSpan, table->viewport()->width()) << "no column runs out of the table";

        // A click makes its row current, then the keys move it; the model follows.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(1, 2)).center());
        // Table row 1 again stands for model row 2, which is the starting point for the key
        // presses below.
        EXPECT_EQ(grid.GetRow(), 2);
        EXPECT_EQ(nClicks, 1);
        EXPECT_EQ(QApplication::focusWidget(), table);
        QTest::keyClick(table, Qt::Key_Down);
        EXPECT_EQ(grid.GetRow(), 3);
        QTest::keyClick(table, Qt::Key_Down);
        // Two presses take the model from row 3 to row 5, the last one. A further Down must stay
        // there and not wrap round.
        QTest::keyClick(table, Qt::Key_Down);
        EXPECT_EQ(grid.GetRow(), 5) << "the empty last row";
        QTest::keyClick(table, Qt::Key_Down);
        EXPECT_EQ(grid.GetRow(), 5);
        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        // The first row the user can reach is model row 1, since row 0 is the header.
        EXPECT_EQ(grid.GetRow(), 1);
        QTest::keyClick(table, Qt::Key_Up);
        EXPECT_EQ(grid.GetRow(), 1) << "never the header";
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(grid.GetRow(), 5);
        EXPECT_EQ(nClicks, 1) << "keys send no click";
        EXPECT_EQ(table->currentRow(), 4);
        EXPECT_TRUE(table->item(4, 0)->isSelected()) << "the highlight is the model's row";

        // Removing rows keeps the widget on the model's current row.
        grid.RemoveItem(5);
        EXPECT_EQ(grid.GetRow(), 4);
        EXPECT_EQ(table->currentRow(), 3);
        EXPECT_TRUE(table->item(3, 2)->isSelected());
        dlg.EndDialog(IDOK);
    });
}

// Writes a page into oddly named folders, navigates to it with a fragment and checks the source
// address, the fragment and the decoded text. The page declares its charset, and that declaration
// has to win over the UTF-8 default checked at the end.
TEST_F(QtBackendTest, BrowserOpensALocalPageAtItsAnchorUnderAnyFolderName) {
    namespace fs = std::filesystem;
    // Folder names Windows-1256 cannot hold ("ö") and Arabic ones: the address is
    // the file system's UTF-8 and reaches the file as it is spelled there.
    fs::path root = fs::temp_directory_path() / "fulbex-qt-browser";
    fs::path dir = root / fs::path(u8"björn") / fs::path(u8"كتب زراعية");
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
        std::u8string page = (dir / "help" / "user_manual.htm").u8string();
        // u8string() yields char8_t, so the bytes are copied one by one into a plain string. They
        // stay UTF-8 and do not go through A(), unlike the other strings for the model.
        browser.Navigate(std::string(page.begin(), page.end()) + "#D4");
        auto* w = window.findChild<CQtBrowser*>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->source().toLocalFile(),
                  QString::fromStdU16String((dir / "help" / "user_manual.htm").u16string()));
        EXPECT_EQ(w->source().fragment(), QString("D4"));
        EXPECT_TRUE(w->toPlainText().contains(QString("مساعدة"))) << "the page was found";
        dlg.EndDialog(IDOK);
    });
    // Deletes from root, not dir, so that the intermediate folders go too.
    fs::remove_all(root);
    // The two bytes D9 85 are the UTF-8 form of U+0645, the letter م, and the fragment names no
    // charset.
    EXPECT_EQ(CQtBrowser::DecodeHtml("<p>\xd9\x85</p>"), QString("<p>م</p>")) << "UTF-8 by default";
}

// Looks at how named anchors affect a document: the shaping of the heading, the scroll target, the
// block that carries the name, and links nearby. Block numbers used below depend on the exact
// sequence of paragraphs written here.
TEST_F(QtBackendTest, BrowserShapesAHeadingThatCarriesAnAnchorAsAWhole) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "fulbex-qt-anchors";
    fs::create_directories(dir);
    std::ofstream page(dir / "manual.htm", std::ios::binary);
    page << "<html dir=\"rtl\"><head><meta charset=\"utf-8\"></head><body>"
         << "<h2><a name=\"D0\"></a>مقدمة</h2><p><a href=\"#D1\">نظام التشخيص</a> <a "
            "href=\"#D0\">مقدمة</a></p>";
    // The first heading is block 0 and the links are block 1, so these 58 lines fill blocks 2 to
    // 59. The heading with D1 is then block 60, its twin without an anchor 61 and the D2 paragraph
    // 62.
    for (int i = 0; i < 58; ++i) {
        page << "<p>سطر</p>";
    }
    page << "<h2 id=\"D1\"><a name=\"D1\"></a>نظام التشخيص</h2><h2>نظام التشخيص</h2>"
         << "<p><a name=\"D2\"></a>انظر <a href=\"#D1\">نظام التشخيص</a></p>";
    // Text below the heading gives the view enough room to scroll the heading up to the top edge.
    for (int i = 0; i < 60; ++i) {
        page << "<p>سطر</p>";
    }
    page << "</body></html>";
    // Flushes the page to disk before the dialog reads it.
    page.close();
    // As the help dialog does: the address is set while the dialog opens,
    // before its window is on the screen.
    class CPageDlg : public CDialog {
      public:
        explicit CPageDlg(std::string strURL)
            : CDialog(Template("dialog 805\nsize 200 150\ncontrol browser 1159 5 5 190 120\n"
                               "control button 1 5 130 50 14 \"OK\"\n")),
              m_strURL(std::move(strURL)) {}
        bool OnInitDialog() override {
            // Navigating this early means the jump to the anchor must still hold once the window
            // has its final size and the page is laid out.
            GetBrowser(1159).Navigate(m_strURL);
            return true;
        }
        std::string m_strURL;
    };
    std::u8string path = (dir / "manual.htm").u8string();
    CPageDlg dlg(std::string(path.begin(), path.end()) + "#D1");
    Run(dlg, [&](QWidget& window) {
        auto* w = window.findChild<CQtBrowser*>();
        ASSERT_NE(w, nullptr);
        w->grab();  // lays the page out
        // The glyphs of each heading line, as shaped.
        auto glyphs = [&](const QString& strText, int nSkip) {
            QList<quint32> list;
            for (QTextBlock b = w->document()->begin(); b.isValid(); b = b.next()) {
                // nSkip drops only when the text matches. With 1, the first match sees 1 and the
                // second sees 0 and is taken; after that it is negative, so later matches add
                // nothing.
                if (b.text() == strText && nSkip-- == 0) {
                    for (const QGlyphRun& run : b.layout()->lineAt(0).glyphRuns()) {
                        list << run.glyphIndexes();
                    }
                }
            }
            return list;
        };
        QList<quint32> anchored = glyphs("نظام التشخيص", 0);
        ASSERT_FALSE(anchored.isEmpty());
        // Arabic letters change shape with their neighbours. If the anchor split the heading's
        // text, the letter at the split would be shaped alone and its glyph index would differ
        // from the plain heading's.
        EXPECT_EQ(anchored, glyphs("نظام التشخيص", 1)) << "the first letter joins its word";
        QTextBlock heading = w->document()->findBlockByNumber(60);
        ASSERT_EQ(heading.text(), QString("نظام التشخيص"));
        QRectF rect = w->document()->documentLayout()->blockBoundingRect(heading);
        // The tolerance is one heading height, so small differences in margins pass while a view
        // left at the top of the document does not.
        EXPECT_NEAR(w->verticalScrollBar()->value(), rect.top(), rect.height())
            << "the anchor still leads to the heading, at the top";
        // Each name stays on its own block.
        for (QTextBlock b = w->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QStringList names = it.fragment().charFormat().anchorNames();
                // Compares for equality on each text fragment, so D1 must be on all fragments of
                // block 60 and on none elsewhere. The D0 check does the same for block 0.
                EXPECT_EQ(names.contains("D1"), b.blockNumber() == 60) << b.blockNumber();
                EXPECT_EQ(names.contains("D0"), b.blockNumber() == 0) << b.blockNumber();
            }
        }
        // A link keeps its address beside a named anchor in the same paragraph.
        QTextBlock last = w->document()->findBlockByNumber(62);
        bool bLink = false;
        for (auto it = last.begin(); !it.atEnd(); ++it) {
            // The paragraph has several fragments and the link is just one of them, so one match
            // is enough.
            bLink = bLink || it.fragment().charFormat().anchorHref() == "#D1";
        }
        EXPECT_TRUE(bLink);
        dlg.EndDialog(IDOK);
    });
    fs::remove_all(dir);
}

// Checks re-entrancy: the handler empties and refills the list while that list's own notification
// is being delivered.
TEST_F(QtBackendTest, HandlerMayRefillTheListThatNotified) {
    // A cascade refills lists from inside a selection change, this one included.
    CListDlg dlg;
    // Takes the place of the handler set in the constructor; with both active, three clicks would
    // count 6 and not 3.
    dlg.OnSelChange(1100, [&] {
        CListBox& list = dlg.GetListBox(1100);
        // Copied out before ResetContent, which removes the item it comes from.
        std::string strPicked = list.GetText(list.GetCurSel());
        list.ResetContent();
        for (const char* s : {"ب", "ا", "ج"}) {
            list.AddString(A(s));
        }
        list.AddString(strPicked);
        // Moves the selection away from the last row, so that the next click there is a change
        // again. It must not notify, or the handler would call itself.
        list.SetCurSel(0);
        ++dlg.nSelChange;
    });
    Run(dlg, [&](QWidget& window) {
        QListWidget* list = List(window);
        for (int i = 0; i < 3; ++i) {
            // Clicks "طينية" each time. It is last among the original six items and again last
            // after ا, ب and ج, so the list settles at four items.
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

// Long texts set from the model read from their start: a one-line edit shows
// the beginning, a multi-line one wraps the whole text, and a refilled list
// starts at its first item whatever it was scrolled to before.
TEST_F(QtBackendTest, LongTextsAndRefilledListsShowTheirBeginning) {
    const char kLong[] = R"(dialog 801
size 187 118
font "MS Sans Serif" 8
caption "اختبار"
style caption modalframe
control listbox 1100 100 16 80 30 vscroll
control edit 1110 10 16 80 14 readonly
control edit 1111 10 40 80 40 readonly multiline
)";
    CDialog dlg(Template(kLong));
    std::string strLong;
    for (int i = 0; i < 12; ++i) {
        strLong += A("رش المجموع الخضري رشا متجانسا ");
    }
    Run(dlg, [&](QWidget& window) {
        dlg.GetEdit(1110).SetWindowText(strLong);
        dlg.GetEdit(1111).SetWindowText(strLong);
        CListBox& list = dlg.GetListBox(1100);
        for (int i = 0; i < 30; ++i) {
            list.AddString(A("صنف ") + std::to_string(i));
        }
        QListWidget* widget = List(window);
        // Leaves the view at the end, so a scroll position that survived the refill would show up
        // as a non-zero scroll bar value.
        widget->scrollToBottom();
        list.ResetContent();
        for (int i = 0; i < 30; ++i) {
            list.AddString(A("مادة ") + std::to_string(i));
        }
        QApplication::processEvents();

        QLineEdit* line = window.findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // A line edit scrolls to keep its cursor in view, so with the cursor at 0 a text too long
        // for the field shows its beginning.
        EXPECT_EQ(line->cursorPosition(), 0);
        QPlainTextEdit* text = window.findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr) << "a multiline edit is a wrapping text field";
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->toPlainText(), ToQString(strLong));
        // strLong contains no line breaks, so a count above one can come only from wrapping.
        EXPECT_GT(text->document()->lineCount(), 1) << "the text wraps";
        EXPECT_EQ(widget->verticalScrollBar()->value(), 0);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
}

// An arrow caption points the way it is written; a worded one reads right to left.
TEST_F(QtBackendTest, ArrowButtonsAreNotMirrored) {
    const char kArrows[] = R"(dialog 802
size 120 60
font "MS Sans Serif" 8
caption "اختبار"
style caption modalframe
control button 11 10 10 30 14 "<<"
control button 12 50 10 60 14 "إضافة"
)";
    CDialog dlg(Template(kArrows));
    Run(dlg, [&](QWidget& window) {
        // U+200E is the left-to-right mark. Angle brackets are mirrored in right-to-left text, and
        // with a mark on both sides they resolve as left to right. The button is therefore looked
        // up by its caption with the marks included.
        const QString lrm(QChar(0x200E));
        ASSERT_NE(Button(window, lrm + "<<" + lrm), nullptr) << "held left to right";
        ASSERT_NE(Button(window, "إضافة"), nullptr) << "a worded caption as it is";
        QTest::keyClick(&window, Qt::Key_Escape);
    });
}

// A message box blocks until it is answered, so the shown hook reads its texts and presses Return
// while it is up. The hook stays installed for the second box and overwrites strText.
TEST_F(QtBackendTest, MessageBoxIsCaptionedWithTheTitle) {
    QString strTitle, strText;
    backend.SetShownHook([&](CDialog* pDialog, QWidget& window) {
        // No dialog model stands behind a message box, so the hook receives null.
        EXPECT_EQ(pDialog, nullptr);
        strTitle = window.windowTitle();
        // This is the object name Qt itself gives to the text label of a QMessageBox.
        strText = window.findChild<QLabel*>("qt_msgbox_label")->text();
        QTest::keyClick(&window, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageBox(A("ادخل التاريخ بهذا الشكل dd/mm/yyyy")), IDOK);
    EXPECT_EQ(strTitle, QString("Talvik of Fulbex"));
    EXPECT_EQ(strText, QString("ادخل التاريخ بهذا الشكل dd/mm/yyyy"));

    // A path inside the system's words is shown as the file system spells it.
    EXPECT_EQ(ShowMessageBox(CMessageText(A("تعذر فتح %1")).WithPath("/home/björn/كتب/1.htm")),
              IDOK);
    EXPECT_EQ(strText, QString("تعذر فتح /home/björn/كتب/1.htm"));
}

// Writes a list, reads it back through a second store object, then clears it, so the values must
// have left the first store.
TEST_F(QtBackendTest, SettingsKeepTheRecentFileList) {
    QStandardPaths::setTestModeEnabled(true);  // a folder of its own, not the user's
    CRecentFileList list;
    list.Add("/home/مستخدم/Fulbex.KB");  // a file-system path, UTF-8
    list.Add("/kb/Other.KB");
    list.WriteList(backend.Settings());
    CQtSettingsStore reopened;
    // The list keeps its newest entry first: the second Add takes the File1 position and moves
    // this path to File2.
    EXPECT_EQ(reopened.Read("Recent File List", "File2"), "/home/مستخدم/Fulbex.KB");
    CRecentFileList again;
    again.ReadList(reopened);
    EXPECT_EQ(again.GetFiles(), list.GetFiles());
    // Saving an empty list must erase the entries of the earlier, longer one, or stale files would
    // come back on the next read.
    CRecentFileList().WriteList(reopened);
    EXPECT_FALSE(reopened.Read("Recent File List", "File1"));
    QFile::remove(QSettings("Fulbex", QString::fromStdString(GetAppTitle())).fileName());
}

// Creates the QApplication that widgets need before any of them is built. Tests register
// themselves during static initialisation, so the one defined below main runs as well.
int main(int argc, char** argv) {
    // Offscreen unless told otherwise, also when the test list is discovered at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Has to happen before the QApplication is constructed, since that is when Qt picks its
        // platform plugin. A value already set in the environment is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Opens the list's menu once by mouse and once by keyboard, picks a different entry each time, and
// records the command index together with the selected text at that moment.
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
        // The menu runs its own event loop inside the call that opens it, so the key presses must
        // be queued beforehand. The timer fires once that loop is running.
        QTimer::singleShot(0, [nEntry, pShown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            for (QAction* action : menu->actions()) *pShown << action->text();
            EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
            // The menu opens with no entry highlighted, so entry nEntry takes nEntry + 1 presses:
            // one Down for entry 0, two for entry 1.
            for (int n = 0; n <= nEntry; ++n) QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };
    Run(dlg, [&](QWidget& window) {
        QListWidget* list = List(window);
        ASSERT_NE(list, nullptr);
        QStringList shown;
        chooseWhenShown(0, &shown);
        // Row 3 is "رملية" in sorted order. Row 0 is current at this point, so the recorded text
        // shows whether the right click moved the selection first.
        QRect rect = list->visualItemRect(list->item(3));
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                                list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &event);
        // Checked before the second menu, which appends its entries to the same list.
        EXPECT_EQ(shown, (QStringList{"لماذا؟", "أخرى"}));

        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        chooseWhenShown(1, &shown);
        // The keyboard route has no mouse position to go by, so the selection stays on "رملية" and
        // the second record carries the same text.
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QTest::mouseClick(Button(window, "موافق"), Qt::LeftButton);
    });
    // The right click selected the item under it first, as a left click would.
    std::vector<std::pair<int, std::string>> expected = {{0, A("رملية")}, {1, A("رملية")}};
    EXPECT_EQ(chosen, expected);
}

