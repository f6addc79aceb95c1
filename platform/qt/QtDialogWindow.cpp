/*
 * Turns a dialog model into a modal, right-to-left QDialog of fixed size. The constructor makes a
 * view for each control, then settles tab order, stacking, position, shortcuts and focus ring, and
 * only then registers itself with the model. From there input goes one way, as keys, focus, clicks
 * and close requests passed to m_dialog, and the answers come back through the On... overrides, of
 * which OnEnded finishes the dialog. m_mapIDs ties widgets to control ids and serves both
 * directions.
 */
#include "platform/qt/QtDialogWindow.h"

#include <QApplication>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

#include "platform/AccessibleName.h"
#include "platform/qt/FontMap.h"
#include "platform/qt/QtControlViews.h"
#include "platform/qt/QtFocusRing.h"
#include "platform/qt/QtText.h"

// Hands over the width of all 52 letters as one undivided sum, with the line height. It uses no
// window, so the prefetch's layout thread can call it as well.
CDialogUnits CQtDialogWindow::UnitsOf(const QFont& font) {
    QFontMetrics metrics(font);
    return CDialogUnits::FromFontMetrics(
        metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
        metrics.height());
}

CQtDialogWindow::CQtDialogWindow(CDialog& dialog) : m_dialog(dialog) {
    const CDialogTemplate& tmpl = dialog.GetTemplate();
    // CustomizeWindowHint switches off the default title bar and buttons, so each one the template
    // wants has to be added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (tmpl.bCaptionBar) {
        flags |= Qt::WindowTitleHint;
    }
    if (tmpl.bSysMenu) {
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (!tmpl.bCaptionBar && !tmpl.bSysMenu && !tmpl.bModalFrame) {
        flags |= Qt::FramelessWindowHint;  // a bare popup: no border at all
    }
    setWindowFlags(flags);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    // The font comes before the units, since every pixel size below, the controls' included, is
    // derived from its metrics.
    QFont font = MapDialogFont(tmpl.strFontName, tmpl.nPointSize);
    setFont(font);
    m_units = UnitsOf(font);
    setFixedSize(m_units.ToPixelsX(tmpl.cx), m_units.ToPixelsY(tmpl.cy));
    OnCaptionChanged();

    for (const auto& control : dialog.GetControls()) {
        auto view = MakeControlView(*control, this, m_units);
        // Controls with IDC_STATIC get no entry: GetControlWidget cannot find them, and focus on
        // them is not reported to the model.
        if (control->GetDlgCtrlID() != IDC_STATIC) {
            m_mapIDs[view->GetWidget()] = control->GetDlgCtrlID();
        }
        m_listViews.push_back(std::move(view));
    }
    // Tab goes the model's way (reading order, or the template's "taborder");
    // controls outside it keep template order after it. Template order is
    // stacking order, first on top; group boxes and pictures stand beneath
    // everything so they never hide a control.
    std::vector<QWidget*> listTab;
    for (int nID : dialog.GetTabOrder()) {
        if (QWidget* w = GetControlWidget(nID)) {
            listTab.push_back(w);
        }
    }
    for (const auto& view : m_listViews) {
        QWidget* w = view->GetWidget();
        if ((w->focusPolicy() & Qt::TabFocus) &&
            std::find(listTab.begin(), listTab.end(), w) == listTab.end()) {
            listTab.push_back(w);
        }
    }
    // Qt takes the order as pairs, so A, B, C becomes (A, B) and (B, C). Starting at 1 makes a
    // list of none or one do nothing.
    for (std::size_t n = 1; n < listTab.size(); ++n) {
        QWidget::setTabOrder(listTab[n - 1], listTab[n]);
    }
    // Each raise puts its widget above those raised before, so the walk is backwards: for A, B, C
    // the calls go C, B, A and leave A on top.
    for (auto it = m_listViews.rbegin(); it != m_listViews.rend(); ++it) {
        (*it)->GetWidget()->raise();
    }
    // The kind lowered last ends lowest, so pictures lie beneath group boxes.
    for (EControlKind nKind : {EControlKind::GroupBox, EControlKind::Image}) {
        for (auto it = m_listViews.rbegin(); it != m_listViews.rend(); ++it) {
            if ((*it)->GetControl().GetKind() == nKind) {
                (*it)->GetWidget()->lower();
            }
        }
    }
    // Without "center" the window opens where its hidden owner, the frame at
    // the desktop's corner, puts it (a screen may still call CenterWindow).
    if (tmpl.bCenter) {
        OnCenter();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().topLeft());
    }
    AddShortcuts();
    // The ring must exist before the model and the focus signal are connected: OnFocusChanged and
    // the lambda below both use it unchecked.
    m_pFocusRing = new CQtFocusRing(this);
    ApplyAccessibleNames();

    m_dialog.SetView(this);
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* pNow) {
            // No focus widget means that the focus left the program; ring and model keep their
            // last control.
            if (!pNow) {
                return;
            }
            // This runs before the flag is tested, so the ring also follows focus changes the
            // model made. A widget outside the mapped controls gives null and hides it.
            m_pFocusRing->Follow(FocusedControl(pNow));
            // While OnFocusChanged is applying the model's own choice, nothing is reported back as
            // if the user had moved the focus.
            if (m_bApplyingFocus) {
                return;
            }
            // A focused child of a control (a date edit's
            // line) counts as the control.
            for (QWidget* w = pNow; w && w != this; w = w->parentWidget()) {
                auto it = m_mapIDs.find(w);
                if (it != m_mapIDs.end()) {
                    m_dialog.UserFocus(it->second);
                    return;
                }
            }
        });
}

// Climbs the parents from pFocus to the first mapped widget. The climb ends with null at this
// window, or at the top of another one.
QWidget* CQtDialogWindow::FocusedControl(QWidget* pFocus) const {
    for (QWidget* w = pFocus; w && w != this; w = w->parentWidget()) {
        if (m_mapIDs.count(w) != 0) {
            return w;
        }
    }
    return nullptr;
}

// Names are computed and stored at the time of the call, so a text that changes later needs
// another call.
void CQtDialogWindow::ApplyAccessibleNames() {
    for (const auto& view : m_listViews) {
        const CControl& control = view->GetControl();
        view->GetWidget()->setAccessibleName(ToQString(AccessibleName(m_dialog, control)));
    }
}

void CQtDialogWindow::ApplyModelFocus() {
    // The screen has filled its texts by now (a prompt's question).
    ApplyAccessibleNames();
    OnFocusChanged();
}

void CQtDialogWindow::AddShortcuts() {
    for (const auto& control : m_dialog.GetControls()) {
        const std::string& strKey = control->GetTemplate().strShortcut;
        // The kind test is also what makes the cast to CButton below valid.
        if (strKey.empty() || control->GetKind() != EControlKind::PushButton) {
            continue;
        }
        auto* pShortcut = new QShortcut(QKeySequence(QString::fromStdString(strKey)), this);
        // The lambda holds a raw pointer to the model's button, so the dialog has to outlive this
        // window.
        CButton* pButton = static_cast<CButton*>(control.get());
        // The model refuses a click on a disabled or hidden button.
        connect(pShortcut, &QShortcut::activated, this, [pButton] { pButton->UserClick(); });
    }
}

CQtDialogWindow::~CQtDialogWindow() {
    // Disconnected first, because destroying widgets can move the focus, and the lambda would then
    // use members already on their way out.
    disconnect(m_focusConnection);
    m_dialog.SetView(nullptr);
    m_listViews.clear();
}

// The map is keyed by widget, so an id takes a linear search. If two widgets had the same id, the
// first in the map's pointer order would be returned.
QWidget* CQtDialogWindow::GetControlWidget(int nID) const {
    for (const auto& [widget, id] : m_mapIDs) {
        if (id == nID) {
            return widget;
        }
    }
    return nullptr;
}

void CQtDialogWindow::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as
            // plain. Enter with Shift, Ctrl or Alt goes on to QDialog.
            if (pEvent->modifiers() & ~Qt::KeypadModifier) {
                break;
            }
            m_dialog.UserPressEnter();
            pEvent->accept();
            return;
        case Qt::Key_Escape:
            m_dialog.UserPressEscape();
            pEvent->accept();
            return;
        default:
            break;
    }
    QDialog::keyPressEvent(pEvent);
}

void CQtDialogWindow::closeEvent(QCloseEvent* pEvent) {
    // The window closes only when the dialog ends; closing asks it to cancel.
    if (!m_dialog.IsEnded()) {
        pEvent->ignore();
        m_dialog.UserClose();
        return;
    }
    QDialog::closeEvent(pEvent);
}

// QDialog's own ways of cancelling arrive here. The base version is not called, so the window
// stays up until the model ends the dialog and OnEnded runs; after the end this does nothing.
void CQtDialogWindow::reject() {
    if (!m_dialog.IsEnded()) {
        m_dialog.UserPressEscape();
    }
}

void CQtDialogWindow::GrowAround(QWidget* pControl, QSize extra) {
    QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (pScreen == nullptr || pControl == nullptr) {
        return;
    }
    const QRect area = pScreen->availableGeometry();
    // The frame the window manager adds (nothing known before it is shown).
    const QSize frame = frameGeometry().size() - size();
    // Growth stops at what the screen has left. With an area 1000 wide, a frame of 10 and a window
    // of 700, 290 remain, so an extra of 400 gives dx = 290. A negative extra counts as 0.
    const int dx = std::clamp(extra.width(), 0, area.width() - frame.width() - width());
    const int dy = std::clamp(extra.height(), 0, area.height() - frame.height() - height());
    if (dx <= 0 && dy <= 0) {
        return;
    }
    // The old geometry is kept, as all shifts below are measured against where the control was
    // before growing.
    const QRect grown = pControl->geometry();
    for (const auto& view : m_listViews) {
        QWidget* w = view->GetWidget();
        if (w == pControl || w == m_pFocusRing) {
            continue;
        }
        QRect r = w->geometry();
        int nShift = 0;
        // Widgets to the right move by the full dx and those wholly to the left stay. One that
        // overlaps the control's columns moves in proportion to its centre: with the control at x
        // 100, 200 wide, and dx = 40, a centre at 150 moves 40 * 50 / 200 = 10.
        if (r.left() >= grown.right()) {
            nShift = dx;
        } else if (r.right() > grown.left()) {
            nShift = dx * (r.center().x() - grown.left()) / std::max(1, grown.width());
        }
        // Downwards it is all or nothing: only widgets that start at or below the control's old
        // bottom edge move, by dy.
        r.translate(nShift, r.top() >= grown.bottom() ? dy : 0);
        w->setGeometry(r);
    }
    pControl->setGeometry(grown.adjusted(0, 0, dx, dy));
    setFixedSize(width() + dx, height() + dy);
    // A window that the template does not centre keeps its top left corner and grows to the right
    // and down.
    if (m_dialog.GetTemplate().bCenter) {
        OnCenter();
    }
    m_pFocusRing->Follow(FocusedControl(QApplication::focusWidget()));
}

void CQtDialogWindow::OnCaptionChanged() {
    setWindowTitle(ToQString(m_dialog.GetWindowText()));
}

void CQtDialogWindow::OnFocusChanged() {
    // setFocus can emit focusChanged before it returns, so the flag has to be up around the call.
    m_bApplyingFocus = true;
    QWidget* w = GetControlWidget(m_dialog.GetFocusID());
    if (w != nullptr) {
        w->setFocus(Qt::OtherFocusReason);
    }
    // Also while the window is not the active one (the keyboard focus then
    // waits for it), the ring shows where the keys will go.
    m_pFocusRing->Follow(w);
    m_bApplyingFocus = false;
}

void CQtDialogWindow::OnCenter() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // On an area 1920 wide at x 0, a window 800 wide goes to 959 - 399 = 560. The size counted
        // is the window's own, without its frame.
        move(area.center() - rect().center());
    }
}

void CQtDialogWindow::OnEnded() {
    // Hides the window and makes the model's result the QDialog's, which also ends a running
    // exec().
    done(m_dialog.GetResult());
}
