#pragma once

#include <string>
#include <vector>

// The sub-commands of fulbex-kb. A command file registers itself at start-up:
//   static const bool registered = RegisterCommand("dump", "FILE ...", &RunDump, "what it does");
// A command gets its arguments after the command name and returns the exit status.
// "fulbex-kb --help" and "fulbex-kb CMD --help" print the usage on stdout (exit 0)
// before any command runs.
using CommandFunction = int (*)(const std::vector<std::string>& args);

bool RegisterCommand(const char* name, const char* usage, CommandFunction run,
                     const char* summary = nullptr);
