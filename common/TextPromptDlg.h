#pragma once

#include <string>

#include "platform/Dialog.h"

class CProperty;

// Dialog 154: asks for a number, typed. OK hands the text back as typed,
// empty or not; nothing is checked here.
class CTextPromptDlg : public CDialog {
  public:
    static constexpr int IDD = 154;

    CTextPromptDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    const CProperty* m_pProperty = nullptr;
    std::string m_strPrompt;
    std::string m_strValue;
    std::string m_strText;  // the typed value, as read by OK
};
