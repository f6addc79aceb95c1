#include "common/TextPromptDlg.h"

#include "engine/PromptLogic.h"

namespace {
constexpr int IDC_PROMPT = 1099;
constexpr int IDC_VALUE_TEXT = 1102;
}  // namespace

CTextPromptDlg::CTextPromptDlg() : CDialog(IDD) {}

bool CTextPromptDlg::OnInitDialog() {
    m_strValue.clear();
    m_strText.clear();
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    SetDlgItemText(IDC_VALUE_TEXT, "");
    // The question is only to be read; the grower types the value straight away.
    GotoDlgCtrl(IDC_VALUE_TEXT);
    return false;
}

void CTextPromptDlg::OnOK() {
    m_strText = GetDlgItemText(IDC_VALUE_TEXT);
    CPromptOk ok = TextPromptOk(m_strText);
    if (!ok.bClose) {
        return;
    }
    m_strValue = std::move(ok.strValue);
    EndDialog(IDOK);
}
