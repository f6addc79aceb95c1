#include "platform/script/SessionBackend.h"

#include "platform/Dialog.h"
#include "platform/Text.h"

void CSessionBackend::Cancel(CDialog& dialog) {
    if (dialog.IsEnded()) {
        return;
    }
    dialog.OnCancel();
    if (!dialog.IsEnded()) {
        dialog.EndDialog(IDCANCEL);
    }
}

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
    Cancel(dialog);
}

void CSessionBackend::EndModal(CDialog& dialog) {
    m_driver.OnClosed(dialog);
}

int CSessionBackend::MessageBox(const std::string& strText, const std::string& strCaption,
                                unsigned) {
    m_driver.OnMessageBox(PlatformToUtf8(strText), PlatformToUtf8(strCaption));
    // Every message box of the program has the one button OK.
    return IDOK;
}

bool CSessionBackend::ShellOpen(const std::string& strPath) {
    // The platform hands the path over in Windows-1256.
    m_driver.OnShellOpen(PlatformToUtf8(strPath));
    return true;
}
