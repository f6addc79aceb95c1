#pragma once

#include <string>
#include <vector>

#include "platform/Dialog.h"

// Dialog 190, "لماذا؟": why a pest is listed. The caller fills the members
// (Windows-1256) before the run; the lists are for reading only. "موافق",
// Escape and the close box end it.
class CExplanationDlg : public CDialog {
  public:
    static constexpr int IDD = 190;
    static constexpr int IDC_PEST = 1201;
    static constexpr int IDC_REASONS = 1202;
    static constexpr int IDC_SIGNS_TITLE = 1203;
    static constexpr int IDC_SIGNS = 1204;

    CExplanationDlg();

    bool OnInitDialog() override;

    std::string m_strPest;
    std::vector<std::string> m_listReasons;
    // The signs and the words above them, which differ by phase.
    std::string m_strSignsTitle;
    std::vector<std::string> m_listSigns;
};
