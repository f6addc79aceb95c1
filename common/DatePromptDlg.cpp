#include "common/DatePromptDlg.h"

#include <cstdio>

#include "engine/PromptLogic.h"
#include "platform/Backend.h"

namespace {
constexpr int IDC_PROMPT = 1099;
constexpr int IDC_DATE_TEXT = 1161;
constexpr int IDC_PICKER = 1101;
}  // namespace

CDatePromptDlg::CDatePromptDlg(const CClock& clock)
    : CDialog(IDD), m_timePicker(GetDateTime(IDC_PICKER)), m_clock(clock) {}

bool CDatePromptDlg::OnInitDialog() {
    m_strValue.clear();
    m_strText.clear();
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    const CDateTime now = m_clock.Now();
    m_timePicker.SetTime({now.nYear, now.nMonth, now.nDay, now.nHour, now.nMinute, now.nSecond});
    SetDlgItemText(IDC_DATE_TEXT, "");
    // The question is only to be read; the grower types the date straight away.
    GotoDlgCtrl(IDC_DATE_TEXT);
    return false;
}

void CDatePromptDlg::OnOK() {
    m_strText = GetDlgItemText(IDC_DATE_TEXT);
    CPromptOk ok = DatePromptOk(m_strText, m_clock.Now());
    if (!ok.bClose) {
        if (!ok.strMessage.empty()) {
            ShowMessageBox(ok.strMessage);
        }
        return;
    }
    // The answer is "#d/m/yyyy#"; keep the date it names as well.
    CDateTime date;
    if (std::sscanf(ok.strValue.c_str(), "#%d/%d/%d#", &date.nDay, &date.nMonth, &date.nYear) ==
        3) {
        m_date = date;
    }
    m_strValue = std::move(ok.strValue);
    EndDialog(IDOK);
}
