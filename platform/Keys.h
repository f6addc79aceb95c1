#pragma once

#include <optional>
#include <string>
#include <string_view>

// The keys a user presses on a control, with the one table of their names
// ("Enter", "Space", "Up", ...) that scripts and every backend share.
enum class EKey {
    Enter,
    Space,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Tab,
    BackTab,  // Shift+Tab
    Escape,
};

// The key of a name, spelled exactly as the table has it; none otherwise.
std::optional<EKey> KeyFromName(std::string_view strName);
const char* KeyName(EKey nKey);
// Every name, comma-separated, for a message that says what is allowed.
std::string KeyNameList();
