#pragma once

#include <optional>
#include <string>
#include <vector>

// `fulbex --help` and `fulbex --version`: answered before any window or display is
// needed. Gives the exit status when one of them was on the command line (the text
// is then printed on stdout), nothing otherwise.
std::optional<int> AnswerInformationOption(const std::vector<std::string>& listArgs);
