/*
 * Holds the state shared by all control kinds and passes it two ways: Changed tells the attached
 * view about the model, Notify sends user actions to the dialog's handlers. Setters act on a real
 * difference and so cause no needless view updates.
 */
#include "platform/Control.h"

#include <utility>

#include "platform/Dialog.h"

CControl::CControl(CDialog& dialog, const CControlTemplate& tmpl)
    : m_dialog(dialog), m_tmpl(tmpl) {}

CControl::~CControl() = default;

void CControl::EnableWindow(bool bEnable) {
    if (m_bEnabled != bEnable) {
        m_bEnabled = bEnable;
        Changed(EModelChange::State);
        // The flag is already cleared here, so the dialog's search for the next tab stop passes
        // over this control.
        if (!bEnable) {
            m_dialog.FocusLeaves(GetDlgCtrlID());
        }
    }
}

void CControl::ShowWindow(bool bShow) {
    if (m_bVisible != bShow) {
        m_bVisible = bShow;
        Changed(EModelChange::State);
        if (!bShow) {
            m_dialog.FocusLeaves(GetDlgCtrlID());
        }
    }
}

void CControl::SetWindowText(const std::string& strText) {
    if (m_strText != strText) {
        m_strText = strText;
        Changed(EModelChange::State);
    }
}

void CControl::SetFocus() {
    m_dialog.GotoDlgCtrl(GetDlgCtrlID());
}

bool CControl::HasFocus() const {
    // Controls with IDC_STATIC are not in the dialog's id map and cannot be told apart by id, so
    // they never count as focused.
    return GetDlgCtrlID() != IDC_STATIC && m_dialog.GetFocusID() == GetDlgCtrlID();
}

bool CControl::AcceptsUserInput() const {
    return m_bEnabled && m_bVisible && m_dialog.IsActive();
}

void CControl::SetContextMenu(std::vector<std::string> listEntries) {
    m_listMenu = std::move(listEntries);
}

bool CControl::UserChooseMenuEntry(int nEntry) {
    if (!AcceptsUserInput() || nEntry < 0 || nEntry >= static_cast<int>(m_listMenu.size())) {
        return false;
    }
    // Stored before Notify, because the handler reads the choice through GetMenuCommand.
    m_nMenuCommand = nEntry;
    Notify(ENotify::MenuCommand);
    return true;
}

// Tells the view even when nothing differs, and leaves the focus alone; DoModal clears that
// itself.
void CControl::Reset() {
    m_bEnabled = !m_tmpl.bDisabled;
    m_bVisible = !m_tmpl.bHidden;
    m_strText = m_tmpl.strText;
    Changed(EModelChange::State);
}

void CControl::Changed(EModelChange nChange, int nIndex) const {
    if (m_pView) {
        m_pView->OnModelChanged(*this, nChange, nIndex);
    }
}

void CControl::Notify(ENotify nNotify) {
    m_dialog.Notify(GetDlgCtrlID(), nNotify);
}
