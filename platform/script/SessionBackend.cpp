/*
 * Passes modal runs, message boxes, shell requests and print jobs to a driver that decides while
 * the program runs. BeginModal, RunModal and EndModal lead to the driver's OnOpened, Drive and
 * OnClosed; both message box entries bring their text to UTF-8 and meet in Ask.
 */
#include "platform/script/SessionBackend.h"

#include "platform/Dialog.h"
#include "platform/Text.h"

bool CSessionBackend::BeginModal(CDialog& dialog) {
    if (!dialog.IsTemplateValid()) {
        // An invalid template is reported and answered with false, where CScriptBackend throws.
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
    return Ask(PlatformToUtf8(strText), strCaption, nType);
}

int CSessionBackend::MessageBoxText(const CMessageText& text, const std::string& strCaption,
                                    unsigned nType) {
    // Exact, a path in the text included: the words are Unicode already.
    return Ask(text.GetUtf8(), strCaption, nType);
}

int CSessionBackend::Ask(std::string strText, const std::string& strCaption, unsigned nType) {
    const std::vector<int> listIDs = MessageBoxButtons(nType);
    CSessionMessageBox box{std::move(strText), PlatformToUtf8(strCaption), {}, 0};
    // Captions keep the order of listIDs, so the driver's index picks the id directly. With IDYES,
    // IDNO and default IDNO, nDefault is 1: answer 0 gives IDYES, and 5, past the end, gives IDNO.
    for (std::size_t n = 0; n < listIDs.size(); ++n) {
        box.listButtons.emplace_back(MessageBoxButtonCaption(listIDs[n]));
        if (listIDs[n] == DefaultMessageBoxAnswer(nType))
            box.nDefault = n;
    }
    const std::size_t nChosen = m_driver.OnMessageBox(box);
    return listIDs[nChosen < listIDs.size() ? nChosen : box.nDefault];
}

bool CSessionBackend::ShellOpen(const std::string& strPath) {
    // A file-system path: UTF-8 already.
    m_driver.OnShellOpen(strPath);
    return true;
}
