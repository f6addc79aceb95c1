/*
 * Plays a user on the live Qt widgets: it reads their state directly and acts on them with
 * synthetic mouse and key input. A model control is turned into its widget through the backend, by
 * way of the dialog's window, and a missing widget gives a neutral answer from the readers and
 * false from the actions. Actions on a control first bring its dialog to the front, then send
 * input in the widget's own coordinates. After that they let the backend throw any fault it held
 * while Qt was delivering events, so a fault surfaces in the call that provoked it.
 */
#include "platform/qt/QtSessionUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "platform/Dialog.h"
#include "platform/qt/QtBrowser.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtSessionBackend.h"
#include "platform/qt/QtText.h"

namespace {

// How long a window may take to become active, in milliseconds; a platform
// with no notion of it (some bare X servers) is driven all the same.
constexpr int kActivationWait = 2000;

void ClickAt(QWidget* pWidget, const QPoint& pos) {
    QTest::mouseClick(pWidget, Qt::LeftButton, {}, pos);
}

// Where a person clicks a button: the middle of a push button; the box of a
// check box or the circle of a radio button, which the text may not reach.
QPoint ButtonPoint(QAbstractButton& button) {
    // The style knows where it draws the indicator, so it is asked for that part's rectangle. In a
    // wide check box the middle of the widget can be blank space past the label.
    QStyle::SubElement nElement;
    if (qobject_cast<QCheckBox*>(&button) != nullptr) {
        nElement = QStyle::SE_CheckBoxIndicator;
    } else if (qobject_cast<QRadioButton*>(&button) != nullptr) {
        nElement = QStyle::SE_RadioButtonIndicator;
    } else {
        return button.rect().center();
    }
    QStyleOptionButton option;
    // The style works the rectangle out from the widget's size, direction and state, which
    // initFrom copies; in a right-to-left dialog the indicator moves to the other side.
    option.initFrom(&button);
    option.text = button.text();
    const QRect box = button.style()->subElementRect(nElement, &option, &button);
    return box.isValid() ? box.center() : button.rect().center();
}

// The widget the keyboard goes to in this window: its focused widget, or the
// window itself.
QWidget* KeyTarget(QWidget* pWindow) {
    QWidget* pFocus = pWindow->focusWidget();
    // A window can remember a focus widget that has since been hidden; keys then go to the window
    // itself.
    return pFocus != nullptr && pFocus->isVisible() ? pFocus : pWindow;
}

}  // namespace

// Null when the dialog has no window at present, so callers test the result before using it.
QWidget* CQtSessionUser::Widget(const CControl& control) const {
    CQtDialogWindow* pWindow = m_backend.GetDialogWindow(control.GetParent());
    return pWindow ? pWindow->GetControlWidget(control.GetDlgCtrlID()) : nullptr;
}

QWidget* CQtSessionUser::Window(const CDialog& dialog) const {
    return m_backend.GetWindow(dialog);
}

QWidget* CQtSessionUser::Reach(const CControl& control) {
    Front(control.GetParent());
    return Widget(control);
}

// Null only when the dialog has no window. If activation does not come within the wait, the window
// is returned all the same and input goes ahead.
QWidget* CQtSessionUser::Front(const CDialog& dialog) {
    QWidget* pWindow = Window(dialog);
    // A dialog whose inner one has closed is in front again, as the desktop
    // makes it, before the user acts on it; its focus comes back with it.
    if (pWindow != nullptr && QApplication::activeWindow() != pWindow) {
        pWindow->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(pWindow, kActivationWait));
    }
    return pWindow;
}

// Returns true or throws, so an action can end with it. The backend catches what is thrown while
// it drives a dialog or message box from a timer, and keeps it for this call.
bool CQtSessionUser::Delivered() {
    m_backend.ThrowHeldFault();
    return true;
}

// An action may have opened a further dialog on top of the one being waited on. The application's
// active modal widget tells which; when no dialog matches it, the waiting one still faces the
// user.
const CDialog& CQtSessionUser::Facing(const CDialog& waiting) const {
    const CDialog* pTop = m_backend.FindDialog(QApplication::activeModalWidget());
    return pTop != nullptr ? *pTop : waiting;
}

// A fault held while these events run is not thrown here; it stays with the backend until a later
// action asks for it or the outermost dialog closes.
void CQtSessionUser::Settle() {
    // Only what the program posted: no input of the desktop's gets in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool CQtSessionUser::IsShown(const CControl& control) const {
    QWidget* pWidget = Widget(control);
    // Visibility is judged relative to the window, so a control not hidden itself counts as shown
    // even while its whole window is not on screen.
    return pWidget != nullptr && pWidget->isVisibleTo(pWidget->window());
}

bool CQtSessionUser::IsEnabled(const CControl& control) const {
    QWidget* pWidget = Widget(control);
    return pWidget != nullptr && pWidget->isEnabled();
}

bool CQtSessionUser::IsChecked(const CButton& button) const {
    auto* pButton = qobject_cast<QAbstractButton*>(Widget(button));
    return pButton != nullptr && pButton->isChecked();
}

bool CQtSessionUser::IsReadOnly(const CEdit& edit) const {
    QWidget* pWidget = Widget(edit);
    if (auto* pLine = qobject_cast<QLineEdit*>(pWidget)) {
        return pLine->isReadOnly();
    }
    if (auto* pText = qobject_cast<QPlainTextEdit*>(pWidget)) {
        return pText->isReadOnly();
    }
    // With no edit widget behind the control there is nothing to type into, so it counts as
    // read-only.
    return true;
}

std::string CQtSessionUser::EditText(const CEdit& edit) const {
    QWidget* pWidget = Widget(edit);
    if (auto* pLine = qobject_cast<QLineEdit*>(pWidget)) {
        return FromQStringLossy(pLine->text());
    }
    if (auto* pText = qobject_cast<QPlainTextEdit*>(pWidget)) {
        return FromQStringLossy(pText->toPlainText());
    }
    return {};
}

std::vector<std::string> CQtSessionUser::Items(const CListBox& list) const {
    std::vector<std::string> listItems;
    if (auto* pList = qobject_cast<QListWidget*>(Widget(list))) {
        for (int n = 0; n < pList->count(); ++n) {
            listItems.push_back(FromQStringLossy(pList->item(n)->text()));
        }
    }
    return listItems;
}

// Goes by the selection, not the current item: a list can have a current item with nothing
// highlighted, which gives -1.
int CQtSessionUser::Highlighted(const CListBox& list) const {
    auto* pList = qobject_cast<QListWidget*>(Widget(list));
    if (pList == nullptr) {
        return -1;
    }
    const QList<QListWidgetItem*> selected = pList->selectedItems();
    return selected.isEmpty() ? -1 : pList->row(selected.front());
}

std::vector<std::vector<std::string>> CQtSessionUser::Rows(const CMSFlexGrid& grid) const {
    std::vector<std::vector<std::string>> rows;
    auto* pTable = qobject_cast<QTableWidget*>(Widget(grid));
    if (pTable == nullptr) {
        return rows;
    }
    const int nCols = pTable->columnCount();
    // Fixed rows live in the table's horizontal header, not among its cells. The header is put
    // first so that positions in the result match the grid's row numbers.
    if (grid.GetFixedRows() > 0) {
        std::vector<std::string>& header = rows.emplace_back();
        for (int c = 0; c < nCols; ++c) {
            QTableWidgetItem* pItem = pTable->horizontalHeaderItem(c);
            // A cell never filled has no item; an empty text stands in so that each row keeps
            // nCols entries.
            header.push_back(pItem ? FromQStringLossy(pItem->text()) : std::string());
        }
    }
    for (int r = 0; r < pTable->rowCount(); ++r) {
        std::vector<std::string>& cells = rows.emplace_back();
        for (int c = 0; c < nCols; ++c) {
            QTableWidgetItem* pItem = pTable->item(r, c);
            cells.push_back(pItem ? FromQStringLossy(pItem->text()) : std::string());
        }
    }
    return rows;
}

// Turns the table's row into the grid's numbering, which counts the header. Table row 2 is grid
// row 3 with a header and row 2 without; with no current row the answer is the first body row, 1
// or 0.
long CQtSessionUser::CurrentRow(const CMSFlexGrid& grid) const {
    auto* pTable = qobject_cast<QTableWidget*>(Widget(grid));
    if (pTable == nullptr || pTable->currentRow() < 0) {
        return grid.GetFixedRows() > 0 ? 1 : 0;
    }
    return pTable->currentRow() + (grid.GetFixedRows() > 0 ? 1 : 0);
}

bool CQtSessionUser::ShowsMadePage(const CWebBrowser2& browser) const {
    auto* pBrowser = dynamic_cast<CQtBrowser*>(Widget(browser));
    return pBrowser != nullptr && !pBrowser->ShownHtmlAddress().isEmpty();
}

std::string CQtSessionUser::MadePage(const CWebBrowser2& browser) const {
    auto* pBrowser = dynamic_cast<CQtBrowser*>(Widget(browser));
    return pBrowser != nullptr ? pBrowser->ShownHtml().toStdString() : std::string();
}

std::string CQtSessionUser::Location(const CWebBrowser2& browser) const {
    if (ShowsMadePage(browser)) {
        // The cast needs no test here: ShowsMadePage returned true only because the same cast
        // succeeded.
        return dynamic_cast<CQtBrowser*>(Widget(browser))->ShownHtmlAddress().toStdString();
    }
    auto* pBrowser = qobject_cast<QTextBrowser*>(Widget(browser));
    if (pBrowser == nullptr || pBrowser->source().isEmpty()) {
        return {};
    }
    const QUrl url = pBrowser->source();
    std::string strAddress = url.toLocalFile().toStdString();
    if (url.hasFragment()) {
        strAddress += "#" + url.fragment().toStdString();
    }
    return strAddress;
}

bool CQtSessionUser::Click(CButton& button) {
    auto* pButton = qobject_cast<QAbstractButton*>(Reach(button));
    if (pButton == nullptr) {
        return false;
    }
    // The button is not touched after this, since its handler may have closed the dialog. True
    // means that the click was sent, not that the button reacted to it.
    ClickAt(pButton, ButtonPoint(*pButton));
    return Delivered();
}

bool CQtSessionUser::Select(CListBox& list, int nItem) {
    auto* pList = qobject_cast<QListWidget*>(Reach(list));
    // item() gives null for an index outside the list, so one test covers both a missing list and
    // a bad index.
    QListWidgetItem* pItem = pList ? pList->item(nItem) : nullptr;
    if (pItem == nullptr) {
        return false;
    }
    pList->scrollToItem(pItem);
    // Item rectangles are in viewport coordinates and change with scrolling, so the rectangle is
    // taken after the scroll and the click goes to the viewport.
    ClickAt(pList->viewport(), pList->visualItemRect(pItem).center());
    return Delivered();
}

bool CQtSessionUser::DoubleClick(CListBox& list, int nItem) {
    auto* pList = qobject_cast<QListWidget*>(Reach(list));
    QListWidgetItem* pItem = pList ? pList->item(nItem) : nullptr;
    if (pItem == nullptr) {
        return false;
    }
    pList->scrollToItem(pItem);
    const QPoint pos = pList->visualItemRect(pItem).center();
    QWidget* pViewport = pList->viewport();
    // A double click as the mouse gives it: a click, then the second press
    // that the system reports as a double click, then its release.
    ClickAt(pViewport, pos);
    // A fault from the first click is thrown before any more input is sent.
    m_backend.ThrowHeldFault();
    if (pList->viewport() != pViewport || !pViewport->isVisible()) {
        return true;  // the first click closed the dialog
    }
    QTest::mouseDClick(pViewport, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(pViewport, Qt::LeftButton, {}, pos);
    return Delivered();
}

bool CQtSessionUser::ClickRow(CMSFlexGrid& grid, long nRow) {
    auto* pTable = qobject_cast<QTableWidget*>(Reach(grid));
    if (pTable == nullptr) {
        return false;
    }
    // Grid rows count the fixed ones, the table's do not: with one fixed row, grid row 3 is table
    // row 2. Row 0 becomes -1, which has no valid index, so the header is refused.
    const int nBody = static_cast<int>(nRow - grid.GetFixedRows());
    const QModelIndex index = pTable->model()->index(nBody, 0);
    if (!index.isValid()) {
        return false;
    }
    pTable->scrollTo(index);
    ClickAt(pTable->viewport(), pTable->visualRect(index).center());
    return Delivered();
}

bool CQtSessionUser::Type(CEdit& edit, const std::string& strText) {
    QWidget* pWidget = Reach(edit);
    if (pWidget == nullptr) {
        return false;
    }
    // Into the field, everything in it selected, then the new text over it.
    ClickAt(pWidget, pWidget->rect().center());
    m_backend.ThrowHeldFault();
    QTest::keyClick(pWidget, Qt::Key_A, Qt::ControlModifier);
    const QString text = ToQString(strText);
    // Typing an empty text would send no keys and leave the old contents selected but in place;
    // Backspace deletes them.
    if (text.isEmpty()) {
        QTest::keyClick(pWidget, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(pWidget, text);
    }
    return Delivered();
}

bool CQtSessionUser::ChooseMenuEntry(CControl& control, int nEntry) {
    QWidget* pWidget = Reach(control);
    if (pWidget == nullptr) {
        return false;
    }
    pWidget->setFocus(Qt::TabFocusReason);
    // The menu runs its own loop: its entry is clicked from inside it.
    bool bChosen = false;
    QTimer picker;
    picker.setSingleShot(true);
    QObject::connect(&picker, &QTimer::timeout, [&bChosen, nEntry] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // nEntry counts from zero over the menu's actions, separators included, and must not be
        // negative.
        if (pMenu == nullptr || nEntry >= pMenu->actions().size()) {
            return;
        }
        QAction* pAction = pMenu->actions().at(nEntry);
        bChosen = true;
        ClickAt(pMenu, pMenu->actionGeometry(pAction).center());
    });
    // Started before the key press, because keyClick does not return while the menu's loop runs;
    // the timer fires inside that loop.
    picker.start(0);
    QTest::keyClick(pWidget, Qt::Key_Menu);

    // If no menu opened, the timer may still be pending and must not pick from some later popup.
    picker.stop();
    if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        pMenu->close();  // the entry could not be reached
    }
    m_backend.ThrowHeldFault();
    return bChosen;
}

bool CQtSessionUser::PressEnter(CDialog& dialog) {
    return PressOnFront(dialog, Qt::Key_Return);
}

bool CQtSessionUser::PressEscape(CDialog& dialog) {
    return PressOnFront(dialog, Qt::Key_Escape);
}

bool CQtSessionUser::PressOnFront(CDialog& dialog, Qt::Key nKey) {
    QWidget* pWindow = Front(dialog);
    if (pWindow == nullptr) {
        return false;
    }
    // The key target is looked up only after Front, as activating the window can bring its focus
    // back.
    QTest::keyClick(KeyTarget(pWindow), nKey);
    return Delivered();
}

bool CQtSessionUser::Close(CDialog& dialog) {
    QWidget* pWindow = Front(dialog);
    if (pWindow == nullptr) {
        return false;
    }
    // The window's close handler may decline; true only says that it was asked.
    pWindow->close();
    return Delivered();
}

bool CQtSessionUser::PressKey(CControl& control, const std::string& strName) {
    QWidget* pWidget = Reach(control);
    // Tab would not stop at a hidden or disabled control, so a key for one is refused.
    if (pWidget == nullptr || !pWidget->isVisible() || !pWidget->isEnabled()) {
        return false;
    }
    pWidget->setFocus(Qt::TabFocusReason);
    if (!PressNamedKey(*pWidget, strName)) {
        return false;
    }
    return Delivered();
}

int CQtSessionUser::FocusedID(const CDialog& dialog) const {
    QWidget* pWindow = Window(dialog);
    QWidget* pFocus = pWindow != nullptr ? pWindow->focusWidget() : nullptr;
    if (pFocus == nullptr) {
        return 0;
    }
    for (const auto& pControl : dialog.GetControls()) {
        QWidget* pWidget = Widget(*pControl);
        // Focus may sit on an inner part of a composite control, so a control also matches when
        // its widget contains the focused one. Focus outside the dialog's controls gives 0.
        if (pWidget != nullptr && (pWidget == pFocus || pWidget->isAncestorOf(pFocus))) {
            return pControl->GetDlgCtrlID();
        }
    }
    return 0;
}

bool CQtSessionUser::PressKey(CControl& control, EKey nKey) {
    // The shared names are the keyboard's own, but for the back tab.
    return PressKey(control, nKey == EKey::BackTab ? std::string("Backtab") : KeyName(nKey));
}
