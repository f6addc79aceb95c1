#pragma once

#include <string>
#include <vector>

// The sub-commands of fulbex-kb. A command file registers itself at start-up:
//   static const bool registered = RegisterCommand("dump", "FILE ...", &RunDump);
// A command gets its arguments after the command name and returns the exit status.
using CommandFunction = int (*)(const std::vector<std::string>& args);

bool RegisterCommand(const char* name, const char* usage, CommandFunction run);
