#pragma once

#include <string>
#include <vector>

// `fulbex --session [--today D/M/YYYY]`: the program in the current directory
// on its real windows, played by the JSON commands on standard input, with
// the same state lines on standard output and the same exit statuses as
// `fulbex-kb session`. A QApplication must exist. The arguments are those
// after --session.
int RunQtSession(const std::vector<std::string>& listArgs);
