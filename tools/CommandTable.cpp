#include "CommandTable.h"

#include <cstdio>
#include <map>

namespace {

struct Command {
    const char* usage;
    CommandFunction run;
};

std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const auto& [name, command] : Commands())
        std::fprintf(stderr, "  fulbex-kb %s %s\n", name.c_str(), command.usage);
    return 64;
}

}  // namespace

bool RegisterCommand(const char* name, const char* usage, CommandFunction run) {
    Commands()[name] = Command{usage, run};
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    auto it = Commands().find(argv[1]);
    if (it == Commands().end())
        return Usage();
    return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
