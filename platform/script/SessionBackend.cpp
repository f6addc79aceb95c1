#include "platform/script/SessionBackend.h"

#include "platform/Dialog.h"
#include "platform/Text.h"

bool CSessionBackend::BeginModal(CDialog& dialog) {
    if (!dialog.IsTemplateValid()) {
        m_driver.OnRefused(dialog);
        return false;
    }
    m_driver.OnOpened(dialog);
    return true;
}

void CSessionBackend::RunModal(CDialog& dialog) {
    m_driver.Drive(dialog);
    // A run always ends here, so the caller's DoModal returns.
    dialog.EndAsCancelled();
}

void CSessionBackend::EndModal(CDialog& dialog) {
    m_driver.OnClosed(dialog);
}

int CSessionBackend::MessageBox(const std::string& strText, const std::string& strCaption,
                                unsigned nType) {
    m_driver.OnMessageBox(PlatformToUtf8(strText), PlatformToUtf8(strCaption));
    // A session answers every box with its default button.
    return DefaultMessageBoxAnswer(nType);
}

int CSessionBackend::MessageBoxText(const CMessageText& text, const std::string& strCaption,
                                    unsigned nType) {
    // Exact, a path in the text included: the words are Unicode already.
    m_driver.OnMessageBox(text.GetUtf8(), PlatformToUtf8(strCaption));
    return DefaultMessageBoxAnswer(nType);
}

bool CSessionBackend::ShellOpen(const std::string& strPath) {
    // A file-system path: UTF-8 already.
    m_driver.OnShellOpen(strPath);
    return true;
}
