#pragma once

#include <string>

#include "engine/Clock.h"

// The --today option of the commands that run the engine: D/M/YYYY, a real
// calendar day, taken as 12:00 of that day. False when the text is not one.
bool ParseToday(const std::string& strText, CDateTime& today);
