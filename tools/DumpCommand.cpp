// fulbex-kb dump: a knowledge base or a working-memory file as JSON, shown as read.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "KbDumpJson.h"
#include "KbSourceLoad.h"
#include "kb/Doc2.h"
#include "kb/OutputFile.h"
#include "kb/ZenkorDoc.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitFailure = 2;
constexpr int kExitUsage = 64;
constexpr const char* kUsage = "[--wm] [--yaml] [-o OUT] FILE";

enum class EDumpFormat { KnowledgeBase, WorkingMemory };

struct CDumpOptions {
    EDumpFormat format = EDumpFormat::KnowledgeBase;
    bool bYaml = false;  // the readable source form instead of JSON
    std::string strPath;
    std::string strOut;  // -o FILE: written whole there instead of stdout
};

// Flags first, then exactly one file. Returns false on anything else.
bool ParseArguments(const std::vector<std::string>& args, CDumpOptions& options) {
    bool bHavePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" && i + 1 < args.size() && options.strOut.empty() && !args[i + 1].empty()) {
            options.strOut = args[++i];
        } else if (arg == "--wm") {
            options.format = EDumpFormat::WorkingMemory;
        } else if (arg == "--yaml") {
            options.bYaml = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return false;
        } else if (!bHavePath) {
            options.strPath = arg;
            bHavePath = true;
        } else {
            return false;
        }
    }
    return bHavePath;
}

// Opens the file into the document; on failure prints the document's message alone.
bool Open(CDocument& doc, const std::string& strPath) {
    if (doc.OnOpenDocument(strPath))
        return true;
    // The caller turns the false result into the exit status, so nothing reaches stdout for a file
    // that does not open.
    std::cerr << doc.GetOpenMessage() << '\n';
    return false;
}

// A source is read and built exactly as `build` would, then read back from the bytes
// its archive would hold, so that the JSON is that of the archive, in the program's
// order. A source `build` refuses gives its faults and nothing else.
template <class TSource, class TDoc, class TReadBuild>
bool OpenSource(TDoc& doc, const std::string& strPath, TReadBuild readBuild) {
    // The source is built into a document of its own. The caller's document is filled only from
    // the stored bytes, so it goes through the same reading code as an archive and gets its order
    // and load indexes from there.
    TSource source;
    TDoc built;
    std::vector<CSourceError> listErrors;
    const bool bBuilt = readBuild(strPath, source, built, listErrors).bBuilt;
    for (const CSourceError& error : listErrors) std::cerr << error.Format() << '\n';
    // Errors are printed first in either case. A single one is enough to refuse the source, even
    // if a document was built.
    if (!bBuilt || !listErrors.empty())
        return false;
    if (doc.OpenFromBytes(built.StoreToBytes(), strPath))
        return true;
    std::cerr << doc.GetOpenMessage() << '\n';
    return false;
}

bool OpenKb(CZenkorDoc& doc, const std::string& strPath) {
    if (!IsSourcePath(strPath))
        return Open(doc, strPath);
    // The source type is named because it cannot be deduced from the arguments. The lambda stands
    // in for the function so that the template needs to know only the four arguments it passes.
    return OpenSource<CKbSource>(doc, strPath,
                                 [](auto&&... args) { return ReadBuildKbSource(args...); });
}

bool OpenWm(CDoc2& doc, const std::string& strPath) {
    if (!IsSourcePath(strPath))
        return Open(doc, strPath);
    // The build command can pass a knowledge base as a fifth argument to check the memories
    // against; none is passed here, so a dump does not ask for one.
    return OpenSource<CWmSource>(doc, strPath,
                                 [](auto&&... args) { return ReadBuildWmSource(args...); });
}

// The dump on stdout, or put whole in place at strOut (never one of the files read).
int Emit(const std::string& strText, const CDumpOptions& options) {
    if (options.strOut.empty()) {
        std::cout << strText;
        std::cout.flush();
        return std::cout ? 0 : kExitFailure;
    }
    COutputFile output(options.strOut, {options.strPath});
    if (!output.WriteWhole(std::string_view(strText))) {
        std::cerr << options.strOut << ": " << output.GetError() << "; nothing written\n";
        return kExitFailure;
    }
    return 0;
}

int RunDump(const std::vector<std::string>& args) {
    CDumpOptions options;
    if (!ParseArguments(args, options)) {
        std::cerr << "usage: fulbex-kb dump " << kUsage << "\n";
        return kExitUsage;
    }
    if (options.bYaml) {
        std::string strText;
        const int nStatus =
            DumpAsYaml(options.strPath, options.format == EDumpFormat::WorkingMemory, strText);
        return nStatus != 0 ? nStatus : Emit(strText, options);
    }
    Json out;
    if (options.format == EDumpFormat::WorkingMemory) {
        CDoc2 doc;
        if (!OpenWm(doc, options.strPath))
            return kExitFailure;
        out = WorkingMemoryJson(doc);
    } else {
        CZenkorDoc doc;
        if (!OpenKb(doc, options.strPath))
            return kExitFailure;
        out = KnowledgeBaseJson(doc);
    }
    return Emit(out.dump(1) + "\n", options);
}

const bool registered = RegisterCommand(
    "dump", kUsage, &RunDump,
    "Prints an archive (or a source) as JSON, or with --yaml as a UTF-8 source that builds\n"
    "back to the same bytes; -o OUT writes it there whole instead.");

}  // namespace
