#pragma once

#include "platform/Control.h"

// Push button, radio button, check box and group box (a group box only shows
// its caption and frame).
class CButton : public CControl {
  public:
    using CControl::CControl;

    // Radio and check box: 1 checked, 0 not.
    int GetCheck() const { return m_nCheck; }
    void SetCheck(int nCheck);

    // The user clicks it: a push button sends Clicked (ids 1 and 2 without a
    // handler of their own reach OnOK and OnCancel); a radio button becomes
    // the checked one of its group, then sends Clicked; a check box toggles.
    bool UserClick();
    // Space clicks it; Enter is the dialog's (the focused push button).
    bool UserKey(EKey nKey) override {
        return nKey == EKey::Space && GetKind() != EControlKind::GroupBox && (UserClick(), true);
    }

    void Reset() override;

  private:
    int m_nCheck = 0;
};
