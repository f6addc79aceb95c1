#include "common/ListPromptDlg.h"

#include <optional>
#include <string_view>

#include "engine/PromptLogic.h"

namespace {
constexpr int IDC_PROMPT = 1099;
constexpr int IDC_VALUES = 1100;
}  // namespace

CListPromptDlg::CListPromptDlg() : CDialog(IDD), m_listValues(GetListBox(IDC_VALUES)) {
    // A value is chosen by a double-click, or Enter or Space on it, as by "موافق".
    OnDblClk(IDC_VALUES, [this] { OnOK(); });
}

bool CListPromptDlg::OnInitDialog() {
    m_strValue.clear();
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    for (const std::string& strValue : m_listAllowed) {
        m_listValues.AddString(strValue);
    }
    // The question is only to be read; the grower answers in the list.
    GotoDlgCtrl(IDC_VALUES);
    // As in MFC, false says that the focus has already been placed.
    return false;
}

void CListPromptDlg::OnOK() {
    std::optional<std::string> strSelected;
    if (m_listValues.GetCurSel() != LB_ERR) {
        strSelected = m_listValues.GetText(m_listValues.GetCurSel());
    }
    // No selection stays distinct from a selected empty text. The view points into strSelected,
    // which must live through the call.
    CPromptOk ok =
        ListPromptOk(strSelected ? std::optional<std::string_view>(*strSelected) : std::nullopt);
    if (!ok.bClose) {
        return;
    }
    m_strValue = std::move(ok.strValue);
    EndDialog(IDOK);
}
