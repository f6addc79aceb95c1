#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"

// What the OK step of each prompt does, shared by the dialogs and the
// headless port so that the rules exist once.

struct CPromptOk {
    bool bClose = false;     // true: the prompt closes and hands back strValue
    std::string strValue;    // the answer (Windows-1256)
    std::string strMessage;  // when it stays open: the message to show, or empty
};

// List prompt: closes with the selected item; without a selection nothing
// happens and the prompt stays open.
CPromptOk ListPromptOk(std::optional<std::string_view> selected);

// Date prompt: reads the typed text as day/month/year (digits, separated by
// "/", "-" or "."; blanks around the text are ignored; a two-digit year reads
// as 20yy below 50 and 19yy from 50). An unreadable text or an impossible
// date keeps the prompt open with DateFormatMessage(); a date outside the
// window from 150 days before today up to tomorrow (the span from `now` to
// the date at midnight, in days cut toward zero, must lie in -150..0) keeps
// it open with DateRangeMessage(). Otherwise it closes with "#d/m/yyyy#".
CPromptOk DatePromptOk(std::string_view strTyped, const CDateTime& now);

// Typed-number prompt: closes with the text exactly as typed, empty or not.
CPromptOk TextPromptOk(std::string_view strTyped);

// The two messages of the date prompt, in Windows-1256.
const std::string& DateFormatMessage();  // "ادخل التاريخ بهذا الشكل dd/mm/yyyy"
const std::string& DateRangeMessage();   // "ادخل التاريخ الصحيح من فضلك"
