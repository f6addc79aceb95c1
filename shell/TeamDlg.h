#pragma once

#include "platform/Dialog.h"

// Dialog 170: the laboratory staff who took part, by task; "خروج" closes it.
// Its whole content is its template.
class CTeamDlg : public CDialog {
  public:
    static constexpr int IDD = 170;
    CTeamDlg() : CDialog(IDD) {}
};
