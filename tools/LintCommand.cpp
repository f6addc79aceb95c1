// fulbex-kb lint: reads a knowledge-base source or archive and reports what a
// grower would otherwise meet as a silently wrong answer.
#include <cstdio>

#include "CommandTable.h"
#include "KbLint.h"
#include "KbSourceLoad.h"

namespace {

int RunLint(const std::vector<std::string>& args) {
    CLintOptions options;
    std::string strPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--image-dir" && i + 1 < args.size())
            options.m_strImageDir = args[++i];
        else if (strPath.empty() && !args[i].empty() && args[i][0] != '-')
            strPath = args[i];
        else {
            std::fprintf(stderr, "usage: fulbex-kb lint [--image-dir DIR] FILE\n");
            return 64;
        }
    }
    if (strPath.empty()) {
        std::fprintf(stderr, "usage: fulbex-kb lint [--image-dir DIR] FILE\n");
        return 64;
    }
    CKbSource source;
    std::vector<CSourceError> listErrors;
    if (!LoadKbSource(strPath, source, listErrors)) {
        for (const CSourceError& error : listErrors)
            std::fprintf(stderr, "%s\n", error.Format().c_str());
        return 2;
    }
    int nErrors = 0, nWarnings = 0;
    for (const CLintFinding& finding : LintKb(source, options)) {
        std::printf("%s\n", finding.Format(strPath).c_str());
        (finding.m_level == CLintFinding::Level::Error ? nErrors : nWarnings)++;
    }
    if (nErrors || nWarnings)
        std::printf("%d error(s), %d warning(s)\n", nErrors, nWarnings);
    return nErrors ? 1 : 0;
}

const bool registered = RegisterCommand("lint", "[--image-dir DIR] FILE", &RunLint);

}  // namespace
