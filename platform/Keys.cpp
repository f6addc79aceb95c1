/*
 * Maps keys to names and back by scanning one constant table, so lookups in both directions and
 * the printed list agree.
 */
#include "platform/Keys.h"

#include <array>
#include <utility>

namespace {
// The size is written by hand: raising it without adding a row leaves a null name for the loops to
// read.
constexpr std::array<std::pair<EKey, const char*>, 11> kNames{{
    {EKey::Enter, "Enter"},
    {EKey::Space, "Space"},
    {EKey::Up, "Up"},
    {EKey::Down, "Down"},
    {EKey::Home, "Home"},
    {EKey::End, "End"},
    {EKey::PageUp, "PageUp"},
    {EKey::PageDown, "PageDown"},
    {EKey::Tab, "Tab"},
    {EKey::BackTab, "Shift+Tab"},
    {EKey::Escape, "Escape"},
}};
}  // namespace

std::optional<EKey> KeyFromName(std::string_view strName) {
    for (const auto& [nKey, pszName] : kNames) {
        if (strName == pszName) {
            return nKey;
        }
    }
    return std::nullopt;
}

const char* KeyName(EKey nKey) {
    for (const auto& [nEach, pszName] : kNames) {
        if (nEach == nKey) {
            return pszName;
        }
    }
    return "";
}

std::string KeyNameList() {
    std::string strList;
    for (const auto& [nKey, pszName] : kNames) {
        // The separator goes before every name but the first, giving "Enter, Space, Up" with no
        // comma left at the end.
        strList += strList.empty() ? "" : ", ";
        strList += pszName;
    }
    return strList;
}
