#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Qt aborts the program when its platform cannot reach a display. Before the
// application object is made, this tells from the command line and the
// environment whether a display is plainly missing, so that the program can
// say so in one line and end with a status instead.
//
// `listArgs` are the program's arguments (without the program name), `GetEnv`
// looks a variable up (nullptr when unset). Gives the one-line explanation when
// the chosen platform needs a display server and none is named; nothing when
// one is named or when the platform needs none (offscreen, minimal, ...).
std::optional<std::string> MissingDisplay(const std::vector<std::string>& listArgs,
                                          const std::function<const char*(const char*)>& GetEnv);

// The line for a platform Qt could not start after all (say, a display that is
// named but not running); empty names stand for Qt's default choice.
std::string PlatformFailed(const std::string& strPlatform, const std::string& strDisplay);
