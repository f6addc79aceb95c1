#pragma once

#include <map>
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

// A string resource by id, Windows-1256; empty when there is none, and for
// every id when the table was refused (GetResourceStringsError).
std::string LoadResourceString(int nID);

// The strings table's lines, "ID \"TEXT\"" (res/README.md): every text, or
// the first line that is not well formed (a malformed text, an id out of
// 1..65535 or given twice, anything after the text) with the reason. A
// table with such a line is refused whole, as a template is.
struct CStringsParse {
    bool bOk = false;
    std::map<int, std::string> mapStrings;  // Windows-1256
    int nLine = 0;
    std::string strError;
};
CStringsParse ParseResourceStrings(std::string_view strSource);

// Why the embedded table was refused ("strings.txt:3: reason"); empty when it
// was read.
const std::string& GetResourceStringsError();

// An embedded file by its name under res/ ("pictures/MainMenu.png").
std::optional<std::string_view> FindResourceData(std::string_view strName);

// String ids the platform uses.
constexpr int IDS_APP_TITLE = 57344;
constexpr int IDS_DOCUMENT = 128;
