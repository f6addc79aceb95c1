/*
 * Answers the options that only print a text, and tells the caller whether one was given. The
 * arguments are searched in order and the first match prints and ends the search. The caller gets
 * an exit status in that case and an empty optional otherwise.
 */
#include "shell/InformationOptions.h"

#include <cstdio>

#ifndef FULBEX_VERSION
// Used only when the build does not define the macro, so --version prints a line either way.
#define FULBEX_VERSION "unknown"
#endif

namespace {

// Printed as it stands by fputs, which adds no newline, so the last line has to end with its own.
constexpr const char* kHelp =
    "usage: fulbex [--help | --version] [Qt options] [FILE]\n"
    "       fulbex --session [--today D/M/YYYY] < SCRIPT\n"
    "\n"
    "The expert system for the bean crop, with Arabic screens. It works in the current\n"
    "folder: it reads Fulbex.KB and Fulbex_WM.KB there, shows the manual from help/ and\n"
    "the pictures from image/, and writes the picture page 1.htm there. A FILE named on\n"
    "the command line is not opened. The desktop menu starts it through fulbex-launcher,\n"
    "which gives every user a data folder of their own.\n"
    "\n"
    "  --help       print this text and end\n"
    "  --version    print the version and end\n"
    "  --session    play the JSON commands of a session script from standard input on\n"
    "               the real windows and print their state lines, as fulbex-kb session\n"
    "               does headless (the guide tells the commands)\n"
    "  --today D/M/YYYY  with --session: the day the session takes as today\n"
    "  -platform NAME, -display DISPLAY and the other options of Qt are understood.\n"
    "\n"
    "Exit status: 0 when the main screen was closed, 1 when the knowledge base could not\n"
    "be opened, 3 when there was no display to show the screens on.\n"
    "More in fulbex(1), fulbex-launcher(1) and fulbex-kb(1); the knowledge engineer's\n"
    "guide is /usr/share/doc/fulbex/knowledge-engineer.md.gz.\n";

}  // namespace

std::optional<int> AnswerInformationOption(const std::vector<std::string>& listArgs) {
    // Position decides between the two: "--version --help" prints the version alone. Other
    // arguments are passed over without complaint.
    for (const std::string& strArg : listArgs) {
        if (strArg == "--help" || strArg == "-h") {
            std::fputs(kHelp, stdout);
            // A status of 0 is still a filled optional, so callers must test for a value, not for
            // a nonzero number.
            return 0;
        }
        if (strArg == "--version") {
            std::printf("fulbex %s\n", FULBEX_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}
