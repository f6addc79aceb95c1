/*
 * Runs dialogs and message boxes as Qt windows, and passes file opening and settings on to their
 * Qt helpers. A dialog needs its calls in order: BeginModal creates the window and enters it in
 * m_mapWindows, RunModal blocks in the window's event loop, and EndModal destroys it. The lookups
 * between dialogs and windows work from that map, so they find a dialog only from BeginModal to
 * EndModal. Work for a window that is already up is queued as a zero timer before exec, because
 * exec returns only after the window closes.
 */
#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/Dialog.h"
#include "platform/qt/DesktopHandler.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtText.h"

CQtBackend::CQtBackend() = default;

CQtBackend::~CQtBackend() = default;

QWidget* CQtBackend::GetWindow(const CDialog& dialog) const {
    return GetDialogWindow(dialog);
}

CQtDialogWindow* CQtBackend::GetDialogWindow(const CDialog& dialog) const {
    auto it = m_mapWindows.find(&dialog);
    return it == m_mapWindows.end() ? nullptr : it->second.get();
}

CDialog* CQtBackend::FindDialog(const QWidget* pWindow) const {
    for (const auto& [pDialog, pOwn] : m_mapWindows) {
        if (pOwn.get() == pWindow) {
            // The keys are const so that const dialogs can be looked up; BeginModal entered them
            // from non-const references, so the cast only restores that.
            return const_cast<CDialog*>(pDialog);
        }
    }
    return nullptr;
}

bool CQtBackend::BeginModal(CDialog& dialog) {
    // Widgets cannot exist without a QApplication; on false the map is left as it was.
    if (!dialog.IsTemplateValid() || !qApp) {
        return false;
    }
    m_mapWindows[&dialog] = std::make_unique<CQtDialogWindow>(dialog);
    return true;
}

void CQtBackend::RunModal(CDialog& dialog) {
    // Throws std::out_of_range when BeginModal has not entered this dialog.
    CQtDialogWindow* pWindow = m_mapWindows.at(&dialog).get();
    if (m_hookShown) {
        // The window is the timer's context, so the call is dropped if the window is destroyed
        // first. The hook is tested again inside because it may have been cleared in the meantime.
        QTimer::singleShot(0, pWindow, [this, &dialog, pWindow] {
            if (m_hookShown) {
                m_hookShown(&dialog, *pWindow);
            }
        });
    }
    // The model's initial focus, once the window can take it.
    QTimer::singleShot(0, pWindow, [this, &dialog, pWindow] {
        pWindow->ApplyModelFocus();
        // A dialog that has already ended by now is not reported as running.
        if (!dialog.IsEnded()) {
            OnRunning(dialog, *pWindow);
        }
    });
    pWindow->exec();
}

void CQtBackend::OnRunning(CDialog&, CQtDialogWindow&) {}

void CQtBackend::OnMessageBoxShown(QMessageBox& box) {
    if (m_hookShown) {
        m_hookShown(nullptr, box);
    }
}

void CQtBackend::EndModal(CDialog& dialog) {
    m_mapWindows.erase(&dialog);
}

int CQtBackend::MessageBox(const std::string& strText, const std::string& strCaption,
                           unsigned nType) {
    return MessageBoxText(CMessageText(strText), strCaption, nType);
}

int CQtBackend::MessageBoxText(const CMessageText& text, const std::string& strCaption,
                               unsigned nType) {
    if (!qApp) {
        return DefaultMessageBoxAnswer(nType);
    }
    // The low four bits select the buttons and the next four the icon, so each part is masked
    // before comparing. A button set other than MB_YESNO gets OK alone.
    const bool bQuestion = (nType & 0x000F) == MB_YESNO;
    QMessageBox::Icon nIcon = QMessageBox::NoIcon;
    if ((nType & 0x00F0) == MB_ICONEXCLAMATION) {
        nIcon = QMessageBox::Warning;
    } else if ((nType & 0x00F0) == MB_ICONQUESTION) {
        nIcon = QMessageBox::Question;
    }
    QMessageBox box(nIcon, ToQString(strCaption), QString::fromStdString(text.GetUtf8()),
                    bQuestion ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // The buttons speak the screens' language, whatever Qt's translations say.
    if (!bQuestion) {
        box.button(QMessageBox::Ok)->setText(QString::fromUtf8(MessageBoxButtonCaption(IDOK)));
    } else {
        box.button(QMessageBox::Yes)->setText(QString::fromUtf8(MessageBoxButtonCaption(IDYES)));
        box.button(QMessageBox::No)->setText(QString::fromUtf8(MessageBoxButtonCaption(IDNO)));
        box.setDefaultButton(DefaultMessageBoxAnswer(nType) == IDNO ? QMessageBox::No
                                                                    : QMessageBox::Yes);
        // Escape answers No even when Yes is the default button.
        box.setEscapeButton(QMessageBox::No);
    }
    box.setLayoutDirection(Qt::RightToLeft);
    // Plain text keeps a '<' in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    QTimer::singleShot(0, &box, [this, &box] { OnMessageBoxShown(box); });
    const int nButton = box.exec();
    if (bQuestion) {
        return nButton == QMessageBox::Yes ? IDYES : IDNO;
    }
    return IDOK;
}

bool CQtBackend::ShellOpen(const std::string& strPath) {
    // Not QDesktopServices: it would let the desktop pick a program by the file's content.
    return DesktopHandler::OpenByName(QString::fromStdString(strPath));
}

CSettingsStore& CQtBackend::Settings() {
    // Created on first use and then kept, so the returned reference holds as long as the backend.
    if (!m_pSettings) {
        m_pSettings = std::make_unique<CQtSettingsStore>();
    }
    return *m_pSettings;
}
