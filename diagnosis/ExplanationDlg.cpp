/*
 * Copies the prepared explanation texts into the dialog's controls once, when it opens.
 */
#include "diagnosis/ExplanationDlg.h"

CExplanationDlg::CExplanationDlg() : CDialog(IDD) {}

bool CExplanationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PEST, m_strPest);
    for (const std::string& strLine : m_listReasons) {
        GetListBox(IDC_REASONS).AddString(strLine);
    }
    SetDlgItemText(IDC_SIGNS_TITLE, m_strSignsTitle);
    for (const std::string& strLine : m_listSigns) {
        GetListBox(IDC_SIGNS).AddString(strLine);
    }
    GetButton(IDOK).SetFocus();
    // False tells the dialog that the focus was set here and should stay.
    return false;
}
