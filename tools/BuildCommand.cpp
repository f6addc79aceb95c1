// fulbex-kb build [--wm] SOURCE -o FILE: writes the archive of a YAML source
// through the archive layer's own storing code. A faulty source writes nothing; the
// output is never the source, never anything but a regular file, and never half written.
#include <cstdio>

#include "CommandTable.h"
#include "KbSourceBuild.h"
#include "OutputFile.h"

namespace {

const char* const kUsage = "[--wm] SOURCE -o FILE";

int Usage() {
    std::fprintf(stderr, "usage: fulbex-kb build %s\n", kUsage);
    return 64;
}

int Report(const std::vector<CSourceError>& listErrors) {
    for (const CSourceError& error : listErrors)
        std::fprintf(stderr, "%s\n", error.Format().c_str());
    std::fprintf(stderr, "nothing written\n");
    return 1;
}

int RunBuild(const std::vector<std::string>& args) {
    bool bWm = false;
    std::string strSource, strOut;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--wm")
            bWm = true;
        else if (args[i] == "-o" && i + 1 < args.size())
            strOut = args[++i];
        else if (strSource.empty() && !args[i].empty() && args[i][0] != '-')
            strSource = args[i];
        else
            return Usage();
    }
    if (strSource.empty() || strOut.empty())
        return Usage();
    COutputFile output(strOut, {strSource});
    if (!output.GetError().empty()) {
        std::fprintf(stderr, "%s: %s; nothing written\n", strOut.c_str(),
                     output.GetError().c_str());
        return 1;
    }

    std::string strText;
    std::vector<CSourceError> listErrors;
    if (!ReadSourceFile(strSource, strText, listErrors))
        return Report(listErrors);
    std::vector<std::uint8_t> bytes;
    if (!BuildArchiveBytes(strText, strSource, bWm, bytes, listErrors))
        return Report(listErrors);
    if (!output.WriteWhole(bytes)) {
        std::fprintf(stderr, "%s: cannot be written: %s\n", strOut.c_str(),
                     output.GetError().c_str());
        return 1;
    }
    return 0;
}

const bool registered = RegisterCommand("build", kUsage, &RunBuild);

}  // namespace
