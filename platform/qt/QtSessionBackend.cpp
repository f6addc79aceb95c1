#include "platform/qt/QtSessionBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "platform/Dialog.h"
#include "platform/qt/QtDialogWindow.h"

namespace {

// How long a window may take to become active, in milliseconds; a platform
// with no notion of it (some bare X servers) is driven all the same.
constexpr int kActivationWait = 2000;

}  // namespace

bool CQtSessionBackend::BeginModal(CDialog& dialog) {
    if (!dialog.IsTemplateValid()) {
        m_driver.OnRefused(dialog);
        return false;
    }
    if (!CQtBackend::BeginModal(dialog)) {
        return false;
    }
    m_driver.OnOpened(dialog);
    return true;
}

void CQtSessionBackend::RunModal(CDialog& dialog) {
    ++m_nRunning;
    CQtBackend::RunModal(dialog);
    --m_nRunning;
    if (m_nRunning == 0) {
        ThrowHeldFault();
    }
}

void CQtSessionBackend::EndModal(CDialog& dialog) {
    m_driver.OnClosed(dialog);
    CQtBackend::EndModal(dialog);
}

bool CQtSessionBackend::ShellOpen(const std::string& strPath) {
    m_driver.OnShellOpen(strPath);
    return true;
}

void CQtSessionBackend::ThrowHeldFault() {
    if (m_fault) {
        std::exception_ptr fault = std::move(m_fault);
        m_fault = nullptr;
        std::rethrow_exception(fault);
    }
}

void CQtSessionBackend::OnRunning(CDialog& dialog, CQtDialogWindow& window) {
    // The keys go where a person's would: to the window in front, once the
    // platform has made it the active one.
    static_cast<void>(QTest::qWaitForWindowExposed(&window, kActivationWait));
    if (QApplication::activeWindow() != &window) {
        window.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&window, kActivationWait));
        window.ApplyModelFocus();
    }
    // Called from a timer: nothing may be thrown back into Qt's delivery.
    try {
        if (!m_fault) {
            m_driver.Drive(dialog);
        }
    } catch (...) {
        m_fault = std::current_exception();
    }
    dialog.EndAsCancelled();
}

void CQtSessionBackend::OnMessageBoxShown(QMessageBox& box) {
    // The buttons as the box shows them, in the program's order (Yes before No).
    CSessionMessageBox shown{box.text().toStdString(), box.windowTitle().toStdString(), {}, 0};
    std::vector<QAbstractButton*> listButtons;
    for (const QMessageBox::StandardButton nButton :
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok}) {
        if (QAbstractButton* pButton = box.button(nButton)) {
            if (pButton == box.defaultButton()) {
                shown.nDefault = listButtons.size();
            }
            listButtons.push_back(pButton);
            shown.listButtons.push_back(pButton->text().remove(QLatin1Char('&')).toStdString());
        }
    }
    std::size_t nChosen = shown.nDefault;
    // Called from a timer: nothing may be thrown back into Qt's delivery.
    try {
        if (!m_fault) {
            nChosen = m_driver.OnMessageBox(shown);
        }
    } catch (...) {
        m_fault = std::current_exception();
    }
    QAbstractButton* pButton = nChosen < listButtons.size() ? listButtons[nChosen] : nullptr;
    if (pButton != nullptr && pButton->isVisible() && pButton->isEnabled()) {
        QTest::mouseClick(pButton, Qt::LeftButton, {}, pButton->rect().center());
    }
    if (box.isVisible()) {
        box.done(QMessageBox::Ok);  // no button took the click: the box goes all the same
    }
}
