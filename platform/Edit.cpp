#include "platform/Edit.h"

void CEdit::SetReadOnly(bool bReadOnly) {
    if (m_bReadOnly != bReadOnly) {
        m_bReadOnly = bReadOnly;
        Changed(EModelChange::State);
    }
}

bool CEdit::UserType(const std::string& strText) {
    if (!AcceptsUserInput() || m_bReadOnly) {
        return false;
    }
    // Typing goes into the focused field: the user has put the focus there.
    SetFocus();
    if (m_strText != strText) {
        m_strText = strText;
        Changed(EModelChange::State);
        Notify(ENotify::Change);
    }
    return true;
}

void CEdit::Reset() {
    m_bReadOnly = m_tmpl.bReadOnly;
    CControl::Reset();
}
