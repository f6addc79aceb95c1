#pragma once

#include <string>
#include <vector>

#include "platform/Dialog.h"

class CProperty;

// Dialog 152: asks for one of a property's allowed values. The caller sets
// m_pProperty, m_strPrompt and the values before the run and reads m_strValue
// after it; m_strValue stays empty unless the dialog closed through OK.
class CListPromptDlg : public CDialog {
  public:
    static constexpr int IDD = 152;

    CListPromptDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    const CProperty* m_pProperty = nullptr;
    std::string m_strPrompt;
    // The allowed values to offer (Windows-1256); the list box sorts them.
    std::vector<std::string> m_listAllowed;
    std::string m_strValue;
    CListBox& m_listValues;
};
