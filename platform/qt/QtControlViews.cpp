/*
 * Turns dialog control models into Qt widgets and carries changes both ways between them.
 * MakeControlView picks a view class by the control's kind, places the widget and fills it through
 * Sync. Later changes of the model arrive at OnModelChanged, which hands them to ApplyState or
 * ApplyChange; these write to the widget under a CUpdate guard. Widget signals become User...
 * calls on the model, and handlers check Updating() so that the model's own writes do not come
 * back as user input. Where model and widget may disagree after an action, the view applies the
 * model again, so the model has the last word.
 */
#include "platform/qt/QtControlViews.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QValidator>

#include <functional>

#include "platform/Button.h"
#include "platform/DateTimeCtrl.h"
#include "platform/Dialog.h"
#include "platform/Edit.h"
#include "platform/ImageCtrl.h"
#include "platform/ListBox.h"
#include "platform/MSFlexGrid.h"
#include "platform/WebBrowser2.h"
#include "platform/qt/QtBrowser.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtGroupBox.h"
#include "platform/qt/QtItemViewEvents.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtText.h"

namespace {

// Template alignment as seen on screen, whatever the layout direction.
Qt::Alignment TextAlignment(ETextAlign nAlign) {
    // AlignAbsolute keeps Qt from swapping left and right in a right-to-left widget; the centre
    // needs no such flag. Right is returned after the switch, so a value outside the enumerators
    // also ends up right-aligned.
    switch (nAlign) {
        case ETextAlign::Left:
            return Qt::AlignLeft | Qt::AlignAbsolute;
        case ETextAlign::Center:
            return Qt::AlignHCenter;
        case ETextAlign::Right:
            break;
    }
    return Qt::AlignRight | Qt::AlignAbsolute;
}

// A code within the range packs the horizontal place as code / 3 and the vertical one as code % 3.
// Code 7 gives 2 and 1, so right and vertically centred; code 3 gives 1 and 0, so centred at the
// top. A code outside the range keeps the two defaults set first.
Qt::Alignment GridAlignment(short nCode) {
    Qt::Alignment h = Qt::AlignRight | Qt::AlignAbsolute;  // general: text reads right to left
    Qt::Alignment v = Qt::AlignVCenter;
    if (nCode >= flexAlignLeftTop && nCode <= flexAlignRightBottom) {
        int col = nCode / 3;
        int row = nCode % 3;
        // Column 2 reuses h, which is already absolute right. The explicit Qt::Alignment gives
        // both arms of the inner choice the same type.
        h = col == 0 ? (Qt::AlignLeft | Qt::AlignAbsolute)
                     : (col == 1 ? Qt::Alignment(Qt::AlignHCenter) : h);
        v = row == 0 ? Qt::AlignTop : (row == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    }
    return h | v;
}

// Arabic-Indic and Eastern Arabic-Indic digits as the ASCII digits they are:
// the code page has no others.
void FoldDigits(QString& text) {
    // Replaces in place and one for one, so the length of the text and any cursor position in it
    // stay valid. U+0663, for example, is 3 above 0x0660 and becomes '3'.
    for (QChar& c : text) {
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) {
            c = QChar(u'0' + (c.unicode() - 0x0660));
        } else if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9) {
            c = QChar(u'0' + (c.unicode() - 0x06F0));
        }
    }
}

// Takes typed digits of every script as digits and refuses the characters the
// model's code page cannot hold.
class CCp1256Validator : public QValidator {
  public:
    using QValidator::QValidator;
    // The input comes by reference, so the folded digits are what the line edit goes on to show.
    // Invalid makes Qt drop the edit and keep the former text; Intermediate is not used, so a text
    // is either convertible as a whole or refused.
    State validate(QString& input, int&) const override {
        FoldDigits(input);
        return FromQString(input) ? Acceptable : Invalid;
    }
};

// Whether the text holds a letter of any script (it has a reading direction).
bool HasLetters(const QString& text) {
    // Digits and punctuation are not letters: "<<" and "12" both give false, and so does an empty
    // text.
    for (QChar c : text) {
        if (c.isLetter()) {
            return true;
        }
    }
    return false;
}

// Tells of a left mouse press on a widget before the widget handles it.
class CPressWatch : public QObject {
  public:
    // The watched widget is the parent, so Qt deletes the watch along with it. Whatever the
    // callback captures must live as long as the watch, or the watch must be deleted earlier.
    CPressWatch(QWidget* pWidget, std::function<void(const QPoint&)> onPress)
        : QObject(pWidget), m_onPress(std::move(onPress)) {
        pWidget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::MouseButtonPress) {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            if (pMouse->button() == Qt::LeftButton) {
                m_onPress(pMouse->position().toPoint());
            }
        }
        // False passes the press on to the widget, so the callback sees the state from before the
        // widget reacts to it.
        return false;
    }

  private:
    std::function<void(const QPoint&)> m_onPress;
};

// One view serves push buttons, radio buttons, check boxes and group boxes. Which one it holds is
// found by qobject_cast on the widget, since a group box is no QAbstractButton and has a title
// instead of a text.
class CButtonView : public CQtControlView {
  public:
    CButtonView(CButton& button, QWidget* pParent)
        : CQtControlView(button, Make(button, pParent)), m_button(button) {
        if (auto* p = qobject_cast<QAbstractButton*>(m_pWidget)) {
            // The signal is clicked rather than toggled, because setChecked in ApplyState also
            // raises toggled. By the time clicked arrives Qt has already flipped a checkable
            // button, hence the ApplyState after the model has been told.
            Keep(QObject::connect(p, &QAbstractButton::clicked, [this] {
                if (!Updating()) {
                    m_button.UserClick();
                    // The model decides the check; the widget follows it.
                    ApplyState();
                }
            }));
        }
    }

  private:
    static QWidget* Make(CButton& button, QWidget* pParent) {
        switch (button.GetKind()) {
            case EControlKind::RadioButton: {
                auto* p = new QRadioButton(pParent);
                // With auto-exclusion Qt would uncheck sibling radio buttons by itself and would
                // not let the checked one be unchecked by setChecked(false). Turned off, the
                // button shows exactly the check its model holds.
                p->setAutoExclusive(false);
                return p;
            }
            case EControlKind::CheckBox:
                return new QCheckBox(pParent);
            case EControlKind::GroupBox: {
                auto* p = new CQtGroupBox(pParent);
                // The box and other controls can be siblings under one parent, so a box stacked
                // above them would swallow their clicks. With this attribute the mouse events go
                // to whatever lies beneath.
                p->setAttribute(Qt::WA_TransparentForMouseEvents);
                p->setFocusPolicy(Qt::NoFocus);
                return p;
            }
            default: {
                auto* p = new QPushButton(pParent);
                // Enter is the dialog's business (CDialog::UserPressEnter).
                p->setAutoDefault(false);
                p->setDefault(false);
                return p;
            }
        }
    }
    void ApplyState() override {
        // The guard is a counter, so the guard taken inside the base class's ApplyState nests
        // within this one, and Updating() stays true until the outer one ends.
        CUpdate update(*this);
        CQtControlView::ApplyState();
        QString text = ToQString(m_button.GetWindowText());
        if (auto* g = qobject_cast<QGroupBox*>(m_pWidget)) {
            g->setTitle(text);
            g->setAlignment(TextAlignment(m_button.GetTemplate().nAlign));
        } else if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) {
            // A caption of symbols alone ("<<", ">") is an arrow: in a right-to-left
            // paragraph it would be mirrored and point the other way, so it is
            // held between left-to-right marks.
            if (qobject_cast<QPushButton*>(b) != nullptr && !text.isEmpty() && !HasLetters(text)) {
                // The marks are invisible and go only into the widget; the model's text stays as
                // it was. The test is for letters, so a caption made of digits is wrapped as well.
                text = QChar(0x200E) + text + QChar(0x200E);
            }
            b->setText(text);
            if (b->isCheckable()) {
                // Any nonzero check value is shown as checked.
                b->setChecked(m_button.GetCheck() != 0);
            }
        }
    }
    CButton& m_button;
};

class CStaticView : public CQtControlView {
  public:
    CStaticView(CControl& control, QWidget* pParent)
        : CQtControlView(control, new QLabel(pParent)) {
        auto* label = static_cast<QLabel*>(m_pWidget);
        label->setWordWrap(true);
        label->setAlignment(TextAlignment(control.GetTemplate().nAlign) | Qt::AlignTop);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without this QLabel guesses the format, and a text that looks like markup would be
        // rendered instead of shown literally.
        label->setTextFormat(Qt::PlainText);
    }

  private:
    void ApplyState() override {
        CUpdate update(*this);
        CQtControlView::ApplyState();
        static_cast<QLabel*>(m_pWidget)->setText(ToQString(m_control.GetWindowText()));
    }
};

// The one-line edit. Each accepted keystroke goes to the model as the whole new text, and
// ApplyState writes back only when the model's text differs from what is shown.
class CEditView : public CQtControlView {
  public:
    CEditView(CEdit& edit, QWidget* pParent)
        : CQtControlView(edit, new QLineEdit(pParent)), m_edit(edit) {
        auto* line = static_cast<QLineEdit*>(m_pWidget);
        line->setAlignment(TextAlignment(edit.GetTemplate().nAlign) | Qt::AlignVCenter);
        // The line edit is the validator's parent and deletes it. Because of the validator, a text
        // reaching the textEdited handler has already passed FromQString and has its digits
        // folded.
        line->setValidator(new CCp1256Validator(line));
        Keep(QObject::connect(line, &QLineEdit::textEdited, [this](const QString& text) {
            if (!Updating()) {
                m_edit.UserType(FromQStringLossy(text));
            }
        }));
    }

  private:
    void ApplyState() override {
        CUpdate update(*this);
        CQtControlView::ApplyState();
        auto* line = static_cast<QLineEdit*>(m_pWidget);
        line->setReadOnly(m_edit.IsReadOnly());
        QString text = ToQString(m_edit.GetWindowText());
        // Setting an equal text again would throw away the selection and the undo history and send
        // the cursor to the start, in the middle of the user's typing.
        if (line->text() != text) {
            line->setText(text);
            // A text set from the model reads from its start, not its end.
            line->setCursorPosition(0);
        }
    }
    CEdit& m_edit;
};

// An edit whose text wraps over its lines (template flag "multiline"): a long
// read-only text such as a material's method of application, shown whole.
class CMultiLineEditView : public CQtControlView {
  public:
    CMultiLineEditView(CEdit& edit, QWidget* pParent)
        : CQtControlView(edit, new QPlainTextEdit(pParent)), m_edit(edit) {
        auto* text = static_cast<QPlainTextEdit*>(m_pWidget);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab moves on to the next control instead of putting a tab character into the text.
        text->setTabChangesFocus(true);
        // Unlike a line edit's textEdited, textChanged also fires for setPlainText, so without the
        // Updating() test every copy from the model would return to it as typing. QPlainTextEdit
        // takes no validator, so the check happens after the change, on the whole text.
        Keep(QObject::connect(text, &QPlainTextEdit::textChanged, [this, text] {
            if (Updating()) {
                return;
            }
            // What the code page cannot hold is refused, as the one-line edit does.
            QString strPlain = text->toPlainText();
            // Only the copy is folded. The widget keeps the digits as typed until an ApplyState
            // finds that its text differs from the model's and replaces it.
            FoldDigits(strPlain);
            if (std::optional<std::string> strTyped = FromQString(strPlain)) {
                m_edit.UserType(*strTyped);
            } else {
                // Writes the model's last text over the refused one, which also puts the cursor
                // back at the start.
                ApplyState();
            }
        }));
    }

  private:
    void ApplyState() override {
        CUpdate update(*this);
        CQtControlView::ApplyState();
        auto* text = static_cast<QPlainTextEdit*>(m_pWidget);
        text->setReadOnly(m_edit.IsReadOnly());
        QString strText = ToQString(m_edit.GetWindowText());
        if (text->toPlainText() != strText) {
            text->setPlainText(strText);
            // The option is read, changed and set again so that its other settings survive. It
            // belongs to the document and so covers all its paragraphs.
            QTextOption option = text->document()->defaultTextOption();
            option.setAlignment(TextAlignment(m_edit.GetTemplate().nAlign));
            text->document()->setDefaultTextOption(option);
        }
    }
    CEdit& m_edit;
};

// Widget rows and model indices run one to one, which is why sorting is off and rows pass between
// the two unchanged. The selection is the model's: the widget reports what the user chose and is
// then set from GetCurSel.
class CListBoxView : public CQtControlView {
  public:
    CListBoxView(CListBox& list, QWidget* pParent)
        : CQtControlView(list, new QListWidget(pParent)), m_list(list) {
        auto* w = static_cast<QListWidget*>(m_pWidget);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        w->setSortingEnabled(false);  // the model keeps the order
        w->setVerticalScrollBarPolicy(list.GetTemplate().bVScroll ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (list.GetTemplate().bWordWrap) {
            w->setWordWrap(true);
            w->setResizeMode(QListView::Adjust);
        }
        // Selection, not the current item: a list gaining the focus makes an
        // item current without the user choosing it.
        Keep(QObject::connect(w, &QListWidget::itemSelectionChanged, [this, w] {
            if (Updating()) {
                return;
            }
            QList<QListWidgetItem*> selected = w->selectedItems();
            // A single-selection list can lose its selection, for instance by a Ctrl+click on the
            // selected item. The Selection change touches no rows and just selects the model's row
            // again.
            if (selected.isEmpty()) {
                ApplyChange(EModelChange::Selection, -1);  // the model keeps its selection
                return;
            }
            int row = w->row(selected.front());
            // A row the model already holds is not reported here; a repeated click on it is
            // handled by the press watch and the pressed signal below.
            if (row != m_list.GetCurSel()) {
                m_list.UserSelect(row);
            }
        }));
        Keep(QObject::connect(w, &QListWidget::itemDoubleClicked, [this, w](QListWidgetItem* item) {
            // The press of the first click has told the screen already.
            if (!Updating() && item) {
                m_list.UserFinishDoubleClick(w->row(item));
            }
        }));
        // A click on the item already selected changes no selection, yet the
        // screen hears of it as a change, as from the platform's list box:
        // the confirmation screen fills its properties on it.
        m_pPressWatch = new CPressWatch(w->viewport(), [this, w](const QPoint& pos) {
            QListWidgetItem* item = w->itemAt(pos);
            m_nPressedSelected =
                item && w->row(item) == m_list.GetCurSel() ? m_list.GetCurSel() : LB_ERR;
        });
        Keep(QObject::connect(w, &QListWidget::pressed, [this](const QModelIndex& index) {
            const int nRow = m_nPressedSelected;
            // Cleared at once, so that a noted row serves one press only. The pressed signal comes
            // for other mouse buttons too, while the watch notes just the left one.
            m_nPressedSelected = LB_ERR;
            if (!Updating() && nRow != LB_ERR && index.row() == nRow &&
                m_list.GetCurSel() == nRow) {
                m_list.UserSelect(nRow);
            }
        }));
        InstallListKeys(w, [this](EKey nKey) {
            if (!Updating()) {
                m_list.GetParent().UserPressKey(m_list.GetDlgCtrlID(), nKey);
            }
        });
        InstallWholeTextTips(w, w->wordWrap());
    }
    // The watch's callback captures this view, and the viewport that owns the watch may outlive
    // the view, so the watch goes first. If the viewport has gone already, the QPointer is null
    // and the delete does nothing.
    ~CListBoxView() override { delete m_pPressWatch; }

  private:
    // The item is made without a list; insertItem or addItem then takes ownership of it.
    QListWidgetItem* MakeItem(int nIndex) const {
        auto* item = new QListWidgetItem(ToQString(m_list.GetText(nIndex)));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        return item;
    }
    // Changes the rows first and then always brings the selection into line, since inserting or
    // removing a row can shift or drop the widget's selection. A kind with no case of its own,
    // such as Selection, does only the second part.
    void ApplyChange(EModelChange nChange, int nIndex) override {
        CUpdate update(*this);
        auto* w = static_cast<QListWidget*>(m_pWidget);
        switch (nChange) {
            case EModelChange::ItemInserted:
                w->insertItem(nIndex, MakeItem(nIndex));
                break;
            case EModelChange::ItemRemoved:
                // takeItem hands the item over to the caller, so it has to be deleted here.
                delete w->takeItem(nIndex);
                break;
            case EModelChange::ItemsReset:
                w->clear();
                for (int i = 0; i < m_list.GetCount(); ++i) {
                    w->addItem(MakeItem(i));
                }
                // A refilled list shows its first items, not the old scroll offset.
                w->scrollToTop();
                break;
            default:
                break;
        }
        int nSel = m_list.GetCurSel();
        // The current row alone is not enough to compare: a list that gains the focus may have a
        // current item that is not selected, and that item must still be highlighted when the
        // model has chosen it.
        if (nSel == LB_ERR) {
            w->clearSelection();
        } else if (w->currentRow() != nSel || !w->item(nSel)->isSelected()) {
            w->setCurrentRow(nSel, QItemSelectionModel::ClearAndSelect);
            w->scrollToItem(w->item(nSel));
        }
    }
    QPoint KeyboardMenuPoint() const override {
        auto* w = static_cast<QListWidget*>(m_pWidget);
        QListWidgetItem* item = w->currentItem();
        return item ? w->visualItemRect(item).center() : CQtControlView::KeyboardMenuPoint();
    }
    // Runs before ShowContextMenu reads the entries, so the menu is built after the model has
    // learned of the new selection. A right click on the selected row, or on no row, tells the
    // model nothing.
    void PrepareContextMenu(const QPoint& pos) override {
        auto* w = static_cast<QListWidget*>(m_pWidget);
        if (QListWidgetItem* item = w->itemAt(pos); item && w->row(item) != m_list.GetCurSel()) {
            m_list.UserSelect(w->row(item));
        }
    }
    CListBox& m_list;
    QPointer<CPressWatch> m_pPressWatch;  // a child of the viewport, gone with the view
    int m_nPressedSelected = LB_ERR;
};

class CDateTimeView : public CQtControlView {
  public:
    CDateTimeView(CDateTimeCtrl& picker, QWidget* pParent)
        : CQtControlView(picker, new QDateTimeEdit(pParent)), m_picker(picker) {
        auto* w = static_cast<QDateTimeEdit*>(m_pWidget);
        w->setCalendarPopup(true);
        w->setDisplayFormat(QStringLiteral("d/M/yyyy"));
        // Day, month and year read left to right, as they do inside Arabic text.
        w->setLayoutDirection(Qt::LeftToRight);
        Keep(QObject::connect(w, &QDateTimeEdit::dateTimeChanged, [this](const QDateTime& t) {
            if (!Updating()) {
                // The display format shows only the date, but the time of day set from the model
                // is still part of the value and goes back with it.
                m_picker.UserSetTime({t.date().year(), t.date().month(), t.date().day(),
                                      t.time().hour(), t.time().minute(), t.time().second()});
            }
        }));
    }

  private:
    // Whatever the kind of change, the whole time is copied. The guard is needed because
    // setDateTime raises dateTimeChanged just as the user's own edit does.
    void ApplyChange(EModelChange, int) override {
        CUpdate update(*this);
        const CPickerTime& t = m_picker.GetTime();
        static_cast<QDateTimeEdit*>(m_pWidget)->setDateTime(
            QDateTime(QDate(t.nYear, t.nMonth, t.nDay), QTime(t.nHour, t.nMinute, t.nSecond)));
    }
    CDateTimeCtrl& m_picker;
};

// A table that tells how wide a column's texts are.
class CGridTable : public QTableWidget {
  public:
    using QTableWidget::QTableWidget;
    using QTableWidget::sizeHintForColumn;
};

// The grid as a table: right to left like the dialog (column 0 at the right),
// the header row shown whole, and the last column, which holds the longest
// texts, taking the width the others leave. Mouse and keyboard move the
// model's current row; the widget only shows it.
class CGridView : public CQtControlView {
  public:
    // Template widths are turned from dialog units into pixels once, here, with the list index as
    // the column. The list may be shorter than the number of columns; ApplyWidths measures the
    // others.
    CGridView(CMSFlexGrid& grid, QWidget* pParent, const CDialogUnits& units)
        : CQtControlView(grid, new CGridTable(pParent)), m_grid(grid) {
        auto* w = static_cast<QTableWidget*>(m_pWidget);
        w->setEditTriggers(QAbstractItemView::NoEditTriggers);
        w->setSelectionBehavior(QAbstractItemView::SelectRows);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        w->setTabKeyNavigation(false);
        w->verticalHeader()->hide();
        w->horizontalHeader()->setSectionsClickable(false);
        w->horizontalHeader()->setHighlightSections(false);
        w->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        w->horizontalHeader()->setTextElideMode(Qt::ElideNone);
        w->setWordWrap(false);
        const auto& widths = grid.GetTemplate().listColWidths;
        m_listWidths.reserve(widths.size());
        for (int du : widths) {
            m_listWidths.push_back(units.ToPixelsX(du));
        }
        Keep(QObject::connect(w, &QTableWidget::cellPressed, [this](int row, int col) {
            if (!Updating()) {
                // Fixed rows are not among the widget's rows, so they are added to get the model's
                // row: with one fixed row, widget row 0 is model row 1. A press on another row has
                // already come through currentRowChanged as a move, and arrives here as the click.
                m_grid.UserClickCell(row + m_grid.GetFixedRows(), col);
                ApplyChange(EModelChange::Selection, -1);
            }
        }));
        // Arrow and page keys move the widget's current row; the model follows,
        // or the widget goes back to the model's row when the grid refuses.
        Keep(QObject::connect(w->selectionModel(), &QItemSelectionModel::currentRowChanged,
                              [this](const QModelIndex& current, const QModelIndex&) {
                                  // The current index is invalid when the table loses its current
                                  // cell, for instance when its rows are removed; there is no row
                                  // to report then.
                                  if (Updating() || !current.isValid()) {
                                      return;
                                  }
                                  m_grid.UserMoveToRow(current.row() + m_grid.GetFixedRows());
                                  ApplyChange(EModelChange::Selection, -1);
                              }));
        // Keys go to the grid's model, as a list's do: Home, End and the page
        // keys move by rows, Space is a click, whatever the widget would do.
        InstallListKeys(w, [this](EKey nKey) {
            if (!Updating()) {
                m_grid.GetParent().UserPressKey(m_grid.GetDlgCtrlID(), nKey);
                ApplyChange(EModelChange::Selection, -1);
            }
        });
        InstallWholeTextTips(w, w->wordWrap());
    }

  private:
    int Fixed() const { return static_cast<int>(m_grid.GetFixedRows()); }
    // Takes model coordinates. Row 0, when fixed, becomes the header; a further fixed row gets no
    // cell in the widget. With no fixed rows, row 0 is an ordinary row. The table takes ownership
    // of the new item and deletes the one it replaces.
    void SetCell(int nRow, int nCol) {
        auto* w = static_cast<QTableWidget*>(m_pWidget);
        QString text = ToQString(m_grid.GetTextMatrix(nRow, nCol));
        Qt::Alignment align = GridAlignment(m_grid.GetColAlignment(nCol));
        if (nRow < Fixed()) {
            if (nRow == 0) {
                auto* header = new QTableWidgetItem(text);
                header->setTextAlignment(align);
                w->setHorizontalHeaderItem(nCol, header);
            }
            return;
        }
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment(align);
        w->setItem(nRow - Fixed(), nCol, item);
    }
    void ApplyChange(EModelChange nChange, int nIndex) override {
        CUpdate update(*this);
        auto* w = static_cast<QTableWidget*>(m_pWidget);
        int nCols = static_cast<int>(m_grid.GetCols());
        int nRows = static_cast<int>(m_grid.GetRows());
        // A cell's index counts along the rows: with 5 columns, index 12 is row 2, column 2. An
        // index of zero or more therefore needs at least one column. A negative index means no
        // particular cell and leads to the full refill below.
        if (nChange == EModelChange::Cell && nIndex >= 0) {
            SetCell(nIndex / nCols, nIndex % nCols);
            ApplyWidths();
        } else if (nChange == EModelChange::ItemsReset || nChange == EModelChange::Cell ||
                   nChange == EModelChange::State) {
            // The counts come before the cells, because an item can be placed only where the table
            // already has a row and a column. The row count is held at zero when the model has
            // fewer rows than fixed ones.
            w->setColumnCount(nCols);
            w->setRowCount(std::max(0, nRows - Fixed()));
            for (int r = 0; r < nRows; ++r) {
                for (int c = 0; c < nCols; ++c) {
                    SetCell(r, c);
                }
            }
            ApplyWidths();
        }
        // Must be worked out before m_nShownRows is overwritten. Going from 5 rows to 6 counts as
        // growth; the first fill, from 0, does not, so a newly opened grid is not scrolled to its
        // end.
        const bool bGrew = nRows > m_nShownRows && m_nShownRows > 0;
        m_nShownRows = nRows;
        int nCurrent = static_cast<int>(m_grid.GetRow()) - Fixed();
        // A model row within the fixed rows gives a negative number and leaves the widget's
        // selection alone. The test for selected items catches a row that is current but not
        // highlighted.
        if (nCurrent >= 0 && nCurrent < w->rowCount() &&
            (w->currentRow() != nCurrent || w->selectedItems().isEmpty())) {
            // Keeps the user's column while the row changes; currentColumn() is -1 when there is
            // no current cell, and column 0 is taken then.
            w->setCurrentCell(nCurrent, std::max(0, w->currentColumn()),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            w->scrollToItem(w->item(nCurrent, 0));
        }
        // A row just added is shown, with the empty row below it.
        if (bGrew) {
            // Comes after scrollToItem on purpose, so that on growth the bottom of the table wins
            // over the current row.
            w->scrollToBottom();
        }
    }
    // A column the template gives a width keeps it; every other column but
    // the last is as wide as its header and texts, up to a third of the
    // table; the last column stretches over what is left.
    void ApplyWidths() {
        auto* w = static_cast<CGridTable*>(m_pWidget);
        QHeaderView* header = w->horizontalHeader();
        int nCols = w->columnCount();
        // The viewport has no size of its own before the table is first shown.
        int nMax = std::max(1, (w->width() - 2 * w->frameWidth()) / 3);
        for (int c = 0; c < nCols; ++c) {
            // The last column is tested first, so it stretches even if the template lists a width
            // for it. With 4 columns and 2 template widths, columns 0 and 1 are fixed, 2 is
            // measured and 3 stretches.
            if (c == nCols - 1) {
                header->setSectionResizeMode(c, QHeaderView::Stretch);
            } else if (c < static_cast<int>(m_listWidths.size())) {
                header->setSectionResizeMode(c, QHeaderView::Interactive);
                w->setColumnWidth(c, m_listWidths[c]);
            } else {
                header->setSectionResizeMode(c, QHeaderView::Interactive);
                // A little air on both sides, so that no text touches a line.
                int nAir = 2 * header->fontMetrics().averageCharWidth();
                // With a header needing 50, texts needing 80 and an average character of 6, the
                // width is 80 + 12 = 92, unless the limit is smaller.
                int nWidth = std::max(header->sectionSizeHint(c), w->sizeHintForColumn(c)) + nAir;
                w->setColumnWidth(c, std::min(nWidth, nMax));
            }
        }
        header->setStretchLastSection(nCols > 0);
    }
    CMSFlexGrid& m_grid;
    std::vector<int> m_listWidths;
    // The model's row count at the last ApplyChange, fixed rows included; it serves only to notice
    // growth.
    int m_nShownRows = 0;
};

class CBrowserView : public CQtControlView {
  public:
    CBrowserView(CWebBrowser2& browser, QWidget* pParent)
        : CQtControlView(browser, new CQtBrowser(pParent)), m_browser(browser) {
        auto* w = static_cast<CQtBrowser*>(m_pWidget);
        w->setOpenLinks(true);
        w->setOpenExternalLinks(true);  // a web address in the manual goes to the desktop's browser
    }

  private:
    // Chooses by what the model holds: no address shows nothing, content held by the model is
    // shown under its address, and otherwise the address is split into a path and an anchor and
    // the page is shown from there.
    void ApplyChange(EModelChange, int) override {
        CUpdate update(*this);
        auto* w = static_cast<CQtBrowser*>(m_pWidget);
        if (m_browser.GetLocationURL().empty()) {
            w->ShowNothing();
            return;
        }
        if (m_browser.HasContent()) {
            w->ShowHtml(QString::fromStdString(m_browser.GetLocationURL()),
                        QString::fromStdString(m_browser.GetContent()));
            return;
        }
        std::string strPath, strAnchor;
        CWebBrowser2::SplitAddress(m_browser.GetLocationURL(), strPath, strAnchor);
        w->ShowPage(QString::fromStdString(strPath), QString::fromStdString(strAnchor));
        if (m_browser.GetTemplate().bFitPage) {
            // Once the window is on screen and the page laid out at its width.
            QTimer::singleShot(0, w, [w] {
                if (auto* pWindow = dynamic_cast<CQtDialogWindow*>(w->window())) {
                    pWindow->GrowAround(w, w->MissingSize());
                }
                w->ShowLineStart();
            });
        }
    }
    CWebBrowser2& m_browser;
};

class CImageView : public CQtControlView {
  public:
    CImageView(CImageCtrl& image, QWidget* pParent)
        : CQtControlView(image, new QLabel(pParent)), m_image(image) {
        auto* label = static_cast<QLabel*>(m_pWidget);
        label->setScaledContents(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  private:
    void ApplyChange(EModelChange, int) override {
        CUpdate update(*this);
        const qreal dRatio = m_pWidget->devicePixelRatioF();
        // Decodes for the screen's physical pixels: a label of 200 by 100 at ratio 1.5 asks for
        // 300 by 150, and the ratio set on the pixmap brings it back to 200 by 100 in layout
        // units. The widget must have its final size before this runs; a later resize merely
        // scales the pixmap until the next change.
        QPixmap pixmap = DecodePicture(m_image.GetPicture(), m_pWidget->size() * dRatio);
        pixmap.setDevicePixelRatio(dRatio);
        static_cast<QLabel*>(m_pWidget)->setPixmap(pixmap);
    }
    CImageCtrl& m_image;
};

}  // namespace

// Registers the view but copies nothing yet: during this constructor a virtual call would reach
// the base versions, not the derived view's. Sync has to follow once the whole object exists.
CQtControlView::CQtControlView(CControl& control, QWidget* pWidget)
    : m_control(control), m_pWidget(pWidget) {
    m_control.SetView(this);
}

// The handlers capture this view, so they are cut before it goes. The widget is not deleted here;
// it belongs to its Qt parent. The control's pointer is cleared only if it still names this view,
// so that a view set since then stays in place.
CQtControlView::~CQtControlView() {
    for (const auto& connection : m_listConnections) {
        QObject::disconnect(connection);
    }
    if (m_control.GetView() == this) {
        m_control.SetView(nullptr);
    }
}

void CQtControlView::OnModelChanged(const CControl&, EModelChange nChange, int nIndex) {
    if (nChange == EModelChange::State) {
        ApplyState();
    } else {
        ApplyChange(nChange, nIndex);
    }
}

// Passes on ItemsReset with -1 for no particular item, so views with rows refill completely. Views
// that hold just state and text are done after ApplyState.
void CQtControlView::Sync() {
    ApplyState();
    ApplyChange(EModelChange::ItemsReset, -1);
}

void CQtControlView::ApplyState() {
    CUpdate update(*this);
    m_pWidget->setEnabled(m_control.IsWindowEnabled());
    m_pWidget->setVisible(m_control.IsWindowVisible());
}

// Empty for views such as buttons, labels and edits, which copy everything in ApplyState.
void CQtControlView::ApplyChange(EModelChange, int) {}

// Qt reports a scroll area's context-menu position in viewport coordinates, so mapping it from the
// outer widget would be off by the frame and any header.
QWidget* CQtControlView::ContextOrigin() const {
    auto* area = qobject_cast<QAbstractScrollArea*>(m_pWidget);
    return area ? area->viewport() : m_pWidget;
}

QPoint CQtControlView::KeyboardMenuPoint() const {
    return ContextOrigin()->rect().center();
}

void CQtControlView::InstallContextMenu() {
    m_pWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu key reaches the widget as a context-menu request already on
    // most desktops; the shortcuts make both keys work everywhere.
    Keep(QObject::connect(m_pWidget, &QWidget::customContextMenuRequested,
                          [this](const QPoint& pos) { ShowContextMenu(pos, true); }));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(keys, m_pWidget);
        // The shortcut answers only while this widget itself has the focus, so the same keys on
        // several controls of one window do not collide.
        shortcut->setContext(Qt::WidgetShortcut);
        Keep(QObject::connect(shortcut, &QShortcut::activated,
                              [this] { ShowContextMenu(KeyboardMenuPoint(), false); }));
    }
}

void CQtControlView::ShowContextMenu(const QPoint& pos, bool bFromMouse) {
    // An empty menu is never opened, and neither is one for a control that currently takes no user
    // input.
    if (Updating() || m_control.GetContextMenu().empty() || !m_control.AcceptsUserInput()) {
        return;
    }
    // From the keyboard the position comes from KeyboardMenuPoint, not from a spot the user
    // pointed at, so nothing is selected by it.
    if (bFromMouse) {
        PrepareContextMenu(pos);
    }
    QMenu menu(m_pWidget);
    menu.setLayoutDirection(Qt::RightToLeft);
    // Each action carries its position in the model's list, counted from 0, and that number is
    // what UserChooseMenuEntry receives.
    int nEntry = 0;
    for (const std::string& strEntry : m_control.GetContextMenu()) {
        menu.addAction(ToQString(strEntry))->setData(nEntry++);
    }
    // exec waits until the menu closes and returns null if it was dismissed. The chosen action
    // belongs to the menu, so it is read while the menu still exists.
    if (QAction* chosen = menu.exec(ContextOrigin()->mapToGlobal(pos))) {
        m_control.UserChooseMenuEntry(chosen->data().toInt());
    }
}

std::unique_ptr<CQtControlView> MakeControlView(CControl& control, QWidget* pParent,
                                                const CDialogUnits& units) {
    std::unique_ptr<CQtControlView> view;
    // GetKind must match the control's real class, since the casts below are not checked at run
    // time. A new kind needs its own case here, because the view is used right after the switch.
    switch (control.GetKind()) {
        case EControlKind::PushButton:
        case EControlKind::RadioButton:
        case EControlKind::CheckBox:
        case EControlKind::GroupBox:
            view = std::make_unique<CButtonView>(static_cast<CButton&>(control), pParent);
            break;
        case EControlKind::Static:
            view = std::make_unique<CStaticView>(control, pParent);
            break;
        case EControlKind::Edit:
            if (control.GetTemplate().bMultiLine) {
                view = std::make_unique<CMultiLineEditView>(static_cast<CEdit&>(control), pParent);
            } else {
                view = std::make_unique<CEditView>(static_cast<CEdit&>(control), pParent);
            }
            break;
        case EControlKind::ListBox:
            view = std::make_unique<CListBoxView>(static_cast<CListBox&>(control), pParent);
            break;
        case EControlKind::DateTime:
            view = std::make_unique<CDateTimeView>(static_cast<CDateTimeCtrl&>(control), pParent);
            break;
        case EControlKind::Grid:
            view = std::make_unique<CGridView>(static_cast<CMSFlexGrid&>(control), pParent, units);
            break;
        case EControlKind::Browser:
            view = std::make_unique<CBrowserView>(static_cast<CWebBrowser2&>(control), pParent);
            break;
        case EControlKind::Image:
            view = std::make_unique<CImageView>(static_cast<CImageCtrl&>(control), pParent);
            break;
    }
    CRectDU px = units.ToPixels(control.GetTemplate().rect);
    // The geometry must be set before Sync: the image is decoded for the widget's size and the
    // grid's column limit is taken from its width.
    view->GetWidget()->setGeometry(px.x, px.y, px.cx, px.cy);
    // Without a tab stop, lists and edits can still take the focus by a click, but Tab passes them
    // by. Other kinds keep the policy their widget already has, such as NoFocus for a group box.
    if (!control.GetTemplate().bTabStop) {
        view->GetWidget()->setFocusPolicy(control.GetKind() == EControlKind::ListBox ||
                                                  control.GetKind() == EControlKind::Edit
                                              ? Qt::ClickFocus
                                              : view->GetWidget()->focusPolicy());
    }
    view->Sync();
    // Decided once, at creation: a control has to have its menu entries by now for the menu to be
    // offered. The entries themselves are read afresh at each opening.
    if (!control.GetContextMenu().empty()) {
        view->InstallContextMenu();
    }
    return view;
}
