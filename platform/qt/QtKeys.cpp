/*
 * Turns a key name into a Qt key with modifiers and clicks it on a widget through QTest. Modifier
 * prefixes are stripped first; the rest is tried as a named key, then as a function key, then as a
 * letter, with Key_unknown meaning not found so far.
 */
#include "platform/qt/QtKeys.h"

#include <QKeySequence>
#include <QTest>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// The size must match the entries: a spare slot would hold a null name, which the lookup would
// compare with a std::string.
constexpr std::array<std::pair<const char*, Qt::Key>, 17> kNamedKeys{{
    {"Enter", Qt::Key_Return},
    {"Escape", Qt::Key_Escape},
    {"Space", Qt::Key_Space},
    {"Tab", Qt::Key_Tab},
    {"Backtab", Qt::Key_Backtab},
    {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},
    {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"PageUp", Qt::Key_PageUp},
    {"PageDown", Qt::Key_PageDown},
    {"Backspace", Qt::Key_Backspace},
    {"Delete", Qt::Key_Delete},
    {"Menu", Qt::Key_Menu},
    {"Return", Qt::Key_Return},
}};

}  // namespace

bool PressNamedKey(QWidget& widget, const std::string& strName) {
    Qt::KeyboardModifiers modifiers;
    std::string strKey = strName;
    // Each prefix is tried once, in this order: "Shift+Ctrl+P" is understood, while "Ctrl+Shift+P"
    // leaves "Shift+P" and is refused.
    for (const auto& [pszPrefix, modifier] :
         {std::pair{"Shift+", Qt::ShiftModifier}, std::pair{"Ctrl+", Qt::ControlModifier},
          std::pair{"Alt+", Qt::AltModifier}}) {
        if (strKey.starts_with(pszPrefix)) {
            modifiers |= modifier;
            strKey.erase(0, std::char_traits<char>::length(pszPrefix));
        }
    }
    Qt::Key nKey = Qt::Key_unknown;
    for (const auto& [pszName, nNamed] : kNamedKeys) {
        if (strKey == pszName) {
            nKey = nNamed;
        }
    }
    if (nKey == Qt::Key_unknown && strKey.size() >= 2 && strKey.size() <= 3 && strKey[0] == 'F') {
        const int nF = std::atoi(strKey.c_str() + 1);
        // Converting the number back refuses "F01" and "F1x", which atoi alone would read as 1.
        // "F10" gives Key_F1 + 9.
        if (nF >= 1 && nF <= 12 && std::to_string(nF) == strKey.substr(1)) {
            nKey = static_cast<Qt::Key>(Qt::Key_F1 + nF - 1);
        }
    }
    // Letters count only as capitals and with a modifier: "Alt+X" is Key_A + 23, a bare "X" is
    // refused.
    if (nKey == Qt::Key_unknown && strKey.size() == 1 && strKey[0] >= 'A' && strKey[0] <= 'Z' &&
        modifiers != Qt::NoModifier) {
        nKey = static_cast<Qt::Key>(Qt::Key_A + (strKey[0] - 'A'));
    }
    if (nKey == Qt::Key_unknown) {
        return false;
    }
    // A keyboard produces Backtab with Shift held, so the modifier is added even when the name
    // does not mention it.
    if (nKey == Qt::Key_Backtab) {
        modifiers |= Qt::ShiftModifier;
    }
    QTest::keyClick(&widget, nKey, modifiers);
    return true;
}
