#pragma once

#include <string>

#include "platform/Dialog.h"

// Dialog 178, "صورة المرض": the generated picture page in a browser. The
// caller sets m_strPage (the page's file path, UTF-8, not a URL) and m_strHtml
// (the page as written there) before the run; the browser navigates there once
// when the dialog opens and shows m_strHtml, so that another program writing
// the same file cannot change what this one shows. "موافق" closes it.
class CPictureDlg : public CDialog {
  public:
    static constexpr int IDD = 178;

    CPictureDlg();

    bool OnInitDialog() override;

    std::string m_strPage;
    std::string m_strHtml;
    CWebBrowser2& m_wndBrowser;
};
