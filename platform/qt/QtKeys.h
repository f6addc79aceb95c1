#pragma once

#include <string>

class QWidget;

// Presses and releases the key of this name on the widget as the keyboard
// would, shortcuts first: "Enter", "Escape", "Space", "Tab", "Backtab", "Up",
// "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "Backspace",
// "Delete", "Menu", "F1" to "F12"; a modifier may lead ("Shift+F10",
// "Ctrl+P", "Alt+X"). False, and nothing pressed, for a name it does not know.
bool PressNamedKey(QWidget& widget, const std::string& strName);
