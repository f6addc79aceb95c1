#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DialogTemplate.h"

// The program's resources, embedded at build time by fulbex_res: dialog
// templates (res/dialogs/*.dlg), strings (res/strings.txt) and files such as
// pictures (res/pictures/*). Templates and strings are parsed on first use.

// The template with this id, parsed; the parse error when it is broken or
// missing (bOk false, strError says why).
const CTemplateParse& FindDialogTemplate(int nID);

// A string resource by id, Windows-1256; empty when there is none.
std::string LoadResourceString(int nID);

// An embedded file by its name under res/ ("pictures/MainMenu.png").
std::optional<std::string_view> FindResourceData(std::string_view strName);

// String ids the platform uses.
constexpr int IDS_APP_TITLE = 57344;
constexpr int IDS_DOCUMENT = 128;
