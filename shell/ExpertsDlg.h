#pragma once

#include "platform/Dialog.h"

// Dialog 169: the agricultural experts by field; "خروج" closes it.
// Its whole content is its template.
class CExpertsDlg : public CDialog {
  public:
    static constexpr int IDD = 169;
    CExpertsDlg() : CDialog(IDD) {}
};
