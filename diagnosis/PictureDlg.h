#pragma once

#include <string>

#include "platform/Dialog.h"

// Dialog 178, "صورة المرض": the generated picture page in a browser. The
// caller sets m_strPage (the page's file path, UTF-8, not a URL) before the
// run; the browser navigates there once when the dialog opens. "موافق" closes it.
class CPictureDlg : public CDialog {
  public:
    static constexpr int IDD = 178;

    CPictureDlg();

    bool OnInitDialog() override;

    std::string m_strPage;
    CWebBrowser2& m_wndBrowser;
};
