#pragma once

#include <string>

#include "platform/Dialog.h"

// Dialog 187: the user manual in a browser. The caller sets m_strURL (a file
// path with an optional "#anchor") before the run; the dialog navigates there
// once when it opens. "موافق" closes it.
class CHelpDlg : public CDialog {
  public:
    static constexpr int IDD = 187;

    CHelpDlg();

    bool OnInitDialog() override;

    std::string m_strURL;  // a file-system path (UTF-8)
    CWebBrowser2& m_wndBrowser;
};
