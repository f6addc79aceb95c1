/*
 * Opens a dialog whose browser control shows the page its caller supplied before the run.
 */
#include "diagnosis/PictureDlg.h"

namespace {
constexpr int IDC_BROWSER = 1159;
}  // namespace

CPictureDlg::CPictureDlg() : CDialog(IDD), m_wndBrowser(GetBrowser(IDC_BROWSER)) {}

bool CPictureDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_wndBrowser.NavigateToContent(m_strPage, m_strHtml);
    return true;
}
