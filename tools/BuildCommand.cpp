// fulbex-kb build [--wm [--kb KB]] SOURCE -o FILE: writes the archive of a YAML source
// through the archive layer's own storing code. A faulty source writes nothing; with
// --kb, working memories must also fit that knowledge base. The output is never one of the
// files read, never anything but a regular file, and never half written.
#include <cstdio>

#include "CommandTable.h"
#include "KbSourceArchive.h"
#include "KbSourceLoad.h"
#include "KbSourceWriter.h"
#include "kb/OutputFile.h"
#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"

namespace {

const char* const kUsage = "[--wm [--kb KB]] SOURCE -o FILE";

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
    std::string strSource, strOut, strKb;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--wm")
            bWm = true;
        else if (args[i] == "--kb" && i + 1 < args.size())
            strKb = args[++i];
        else if (args[i] == "-o" && i + 1 < args.size())
            strOut = args[++i];
        else if (strSource.empty() && !args[i].empty() && args[i][0] != '-')
            strSource = args[i];
        else
            return Usage();
    }
    if (strSource.empty() || strOut.empty() || (!strKb.empty() && !bWm))
        return Usage();
    std::vector<std::string> listInputs{strSource};
    if (!strKb.empty())
        listInputs.push_back(strKb);
    COutputFile output(strOut, listInputs);
    if (!output.GetError().empty()) {
        std::fprintf(stderr, "%s: %s; nothing written\n", strOut.c_str(),
                     output.GetError().c_str());
        return 1;
    }

    std::vector<CSourceError> listErrors;
    std::vector<std::uint8_t> bytes;
    if (bWm) {
        CKbSource kb;
        if (!strKb.empty() && !LoadKbSource(strKb, kb, listErrors))
            return Report(listErrors);
        CWmSource source;
        CDoc2 doc;
        if (!ReadBuildWmSource(strSource, source, doc, listErrors, strKb.empty() ? nullptr : &kb)
                 .bBuilt)
            return Report(listErrors);
        bytes = doc.StoreToBytes();
    } else {
        CKbSource source;
        CZenkorDoc doc;
        if (!ReadBuildKbSource(strSource, source, doc, listErrors).bBuilt)
            return Report(listErrors);
        bytes = doc.StoreToBytes();
    }
    if (!output.WriteWhole(bytes)) {
        std::fprintf(stderr, "%s: cannot be written: %s\n", strOut.c_str(),
                     output.GetError().c_str());
        return 1;
    }
    return 0;
}

const bool registered = RegisterCommand(
    "build", kUsage, &RunBuild,
    "Writes the archive of a YAML source (--wm: of working memories, checked against --kb);\n"
    "a faulty source writes nothing and gives exit status 1.");

}  // namespace
