#pragma once

#include "platform/Control.h"

// A label: its text is GetWindowText/SetWindowText.
class CStatic : public CControl {
  public:
    using CControl::CControl;
};
