#pragma once

#include <string>

class CControl;
class CDialog;

// The name a screen reader speaks for a control (Windows-1256): a button's
// caption; for a list, grid, edit or picker the title of the innermost group
// box around it, else the label or read-only text just above it (a prompt's
// question), else the dialog's caption. A label or group box names itself.
std::string AccessibleName(const CDialog& dialog, const CControl& control);
