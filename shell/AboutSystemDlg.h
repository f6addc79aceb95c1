#pragma once

#include "platform/Dialog.h"

// Dialog 163: title, version, maker and contents of the system; "موافق" closes it.
// Its whole content is its template.
class CAboutSystemDlg : public CDialog {
  public:
    static constexpr int IDD = 163;
    CAboutSystemDlg() : CDialog(IDD) {}
};
