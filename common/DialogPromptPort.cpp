/*
 * Answers each prompt with a fresh dialog: the request is copied in, the dialog runs modally and
 * its m_strValue is returned. The result of DoModal is not needed, since m_strValue is filled only
 * when OK accepts.
 */
#include "common/DialogPromptPort.h"

#include "engine/Clock.h"
#include "common/DatePromptDlg.h"
#include "common/ListPromptDlg.h"
#include "common/TextPromptDlg.h"

std::string CDialogPromptPort::AskList(const CPromptRequest& request) {
    CListPromptDlg dlg;
    dlg.m_pProperty = request.pProperty;
    dlg.m_strPrompt = request.strPrompt;
    dlg.m_listAllowed = request.listValues;
    dlg.DoModal();
    return dlg.m_strValue;
}

std::string CDialogPromptPort::AskDate(const CPromptRequest& request) {
    // Static because the dialog keeps a reference to its clock; used only when the request brings
    // none.
    static const CLocalClock localClock;
    CDatePromptDlg dlg(request.pClock != nullptr ? *request.pClock : localClock);
    dlg.m_pProperty = request.pProperty;
    dlg.m_strPrompt = request.strPrompt;
    dlg.DoModal();
    return dlg.m_strValue;
}

std::string CDialogPromptPort::AskText(const CPromptRequest& request) {
    CTextPromptDlg dlg;
    dlg.m_pProperty = request.pProperty;
    dlg.m_strPrompt = request.strPrompt;
    dlg.DoModal();
    return dlg.m_strValue;
}
