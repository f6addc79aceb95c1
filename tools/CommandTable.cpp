/*
 * Dispatches fulbex-kb to one sub-command. Command files put their entries into one shared map
 * while their static initializers run, so the table is filled before main looks up argv[1]. main
 * answers help requests and unknown names itself; otherwise it hands the remaining arguments to
 * the function found, whose return value becomes the exit status.
 */
#include "CommandTable.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kExitUsage = 64;
// Where the package puts the guide (docs/knowledge-engineer.md in the sources).
constexpr const char* kGuide = "/usr/share/doc/fulbex/knowledge-engineer.md.gz (zless reads it)";

struct Command {
    const char* usage;
    CommandFunction run;
    const char* summary;
};

// The function-local static is built on the first call, so a registration works whatever order the
// files' initializers run in. A namespace-scope map could still be unconstructed at that point.
std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: fulbex-kb COMMAND [ARGUMENTS]   (fulbex-kb COMMAND --help for one)\n");
    for (const auto& [name, command] : Commands()) {
        std::fprintf(out, "  fulbex-kb %s %s\n", name.c_str(), command.usage);
        if (command.summary) {
            // Every line of a summary indented under its command, not only the first.
            std::string strSummary;
            // "a\nb" becomes "a\n      b"; a newline at the very end gets no indentation after it.
            for (const char* p = command.summary; *p != '\0'; ++p) {
                strSummary += *p;
                if (*p == '\n' && p[1] != '\0')
                    strSummary += "      ";
            }
            std::fprintf(out, "      %s\n", strSummary.c_str());
        }
    }
    std::fprintf(out, "The knowledge engineer's guide: %s\n", kGuide);
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

bool RegisterCommand(const char* name, const char* usage, CommandFunction run,
                     const char* summary) {
    // The pointers are stored without copying the text, so callers must pass strings that last,
    // such as literals. Registering a name again replaces its entry.
    Commands()[name] = Command{usage, run, summary};
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string strName = argv[1];
    if (IsHelp(strName) || strName == "help") {
        PrintUsage(stdout);
        return 0;
    }
    auto it = Commands().find(strName);
    if (it == Commands().end()) {
        std::fprintf(stderr, "fulbex-kb: unknown command \"%s\"\n", strName.c_str());
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    // A help flag in any position wins, even where it would be an option's value.
    for (const std::string& arg : args)
        if (IsHelp(arg)) {
            std::printf("usage: fulbex-kb %s %s\n", strName.c_str(), it->second.usage);
            if (it->second.summary)
                std::printf("%s\n", it->second.summary);
            std::printf("More in %s\n", kGuide);
            return 0;
        }
    return it->second.run(args);
}
