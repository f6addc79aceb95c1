/*
 * Tries the player in each program folder in turn, replacing this process with the first that
 * starts. Control comes back from execv only on failure, so the loop then moves on to the next
 * folder.
 */
#include "shell/SessionLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ProgramPieces.h"

namespace {

// As a session whose knowledge base or main screen cannot be had (session/JsonSession.h).
constexpr int kExitCannotStart = 2;

}  // namespace

int ExecSessionPlayer(int argc, char** argv) {
    std::string strTried;
    for (const std::filesystem::path& folder : ProgramPieceFolders()) {
        const std::filesystem::path candidate = folder / kSessionPlayer;
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        const std::string strPath = candidate.string();
        std::vector<char*> listArgv{const_cast<char*>(strPath.c_str())};
        // Skips the program name and "--session": `fulbex --session --today 1/9/2026` passes on
        // "--today" and "1/9/2026".
        for (int i = 2; i < argc; ++i) {
            listArgv.push_back(argv[i]);
        }
        listArgv.push_back(nullptr);
        execv(strPath.c_str(), listArgv.data());
        // A later failure overwrites an earlier one, so the last is reported; empty means no
        // candidate was found.
        strTried = strPath + ": " + std::strerror(errno);
    }
    if (strTried.empty()) {
        strTried = std::string(kSessionPlayer) + " is not installed";
    }
    std::fprintf(stderr, "fulbex: the session player cannot be started: %s\n", strTried.c_str());
    return kExitCannotStart;
}
