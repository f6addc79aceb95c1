/*
 * Binds the browser control at construction and sends it to m_strURL on opening.
 */
#include "common/HelpDlg.h"

namespace {
constexpr int IDC_BROWSER = 1159;
}  // namespace

CHelpDlg::CHelpDlg() : CDialog(IDD), m_wndBrowser(GetBrowser(IDC_BROWSER)) {}

bool CHelpDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_wndBrowser.Navigate(m_strURL);
    return true;
}
