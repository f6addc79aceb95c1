// fulbex-kb lint: reads a knowledge-base source or archive and reports what a
// grower would otherwise meet as a silently wrong answer; with --wm, working
// memories, checked against a knowledge base given with --kb.
#include <cstdio>
#include <filesystem>

#include "CommandTable.h"
#include "KbLint.h"
#include "KbSourceLoad.h"
#include "KbWmCheck.h"
#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"

namespace {

const char* const kUsage = "[--image-dir DIR] FILE | --wm [--kb KB] FILE";
// 1 says that the input was read and has errors, 2 that an input could not be read or the image
// folder does not exist.
constexpr int kExitFindings = 1;
constexpr int kExitUnreadable = 2;
constexpr int kExitUsage = 64;

int Usage() {
    std::fprintf(stderr, "usage: fulbex-kb lint %s\n", kUsage);
    return kExitUsage;
}

// The stream chooses the wording: on stdout the errors are findings and carry the level "error",
// on stderr they tell why the command gave up and carry none.
void PrintErrors(const std::vector<CSourceError>& listErrors, FILE* out) {
    for (const CSourceError& error : listErrors)
        std::fprintf(out, "%s\n", error.Format(out == stdout ? "error" : nullptr).c_str());
}

// Without findings nothing is printed. Warnings alone do not fail the run: 0 errors and 3 warnings
// print the line and return 0.
int Summary(int nErrors, int nWarnings) {
    if (nErrors || nWarnings)
        std::printf("%d error(s), %d warning(s)\n", nErrors, nWarnings);
    return nErrors ? kExitFindings : 0;
}

// Working memories: what build refuses, then each slot against the knowledge base.
int LintWm(const std::string& strPath, const std::string& strKb) {
    std::vector<CSourceError> listErrors;
    CKbSource kb;
    // The knowledge base is loaded first, so a fault in it ends the run before the working
    // memories are read.
    if (!strKb.empty() && !LoadKbSource(strKb, kb, listErrors)) {
        PrintErrors(listErrors, stderr);
        return kExitUnreadable;
    }
    CWmSource source;
    // For a source, ReadBuildWmSource is handed the knowledge base, or null without --kb; in the
    // other branch CheckWmAgainstKb is called from here.
    if (IsSourcePath(strPath)) {
        CDoc2 doc;
        if (!ReadBuildWmSource(strPath, source, doc, listErrors, strKb.empty() ? nullptr : &kb)
                 .bOpened) {
            PrintErrors(listErrors, stderr);
            return kExitUnreadable;
        }
    } else {
        if (!LoadWmSource(strPath, source, listErrors)) {
            PrintErrors(listErrors, stderr);
            return kExitUnreadable;
        }
        if (!strKb.empty())
            CheckWmAgainstKb(source, kb, listErrors);
    }
    PrintErrors(listErrors, stdout);
    return Summary(static_cast<int>(listErrors.size()), 0);
}

int RunLint(const std::vector<std::string>& args) {
    CLintOptions options;
    std::string strPath, strKb;
    bool bWm = false;
    // An option that needs a value takes the next argument and steps over it. As the last argument
    // it has none, matches no branch and ends in the usage text, as do a second file name and an
    // unknown option.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--image-dir" && i + 1 < args.size())
            options.m_strImageDir = args[++i];
        else if (args[i] == "--wm")
            bWm = true;
        else if (args[i] == "--kb" && i + 1 < args.size())
            strKb = args[++i];
        else if (strPath.empty() && !args[i].empty() && args[i][0] != '-')
            strPath = args[i];
        else
            return Usage();
    }
    // --image-dir goes with knowledge bases and --kb with working memories, so each is refused in
    // the other mode instead of being ignored.
    if (strPath.empty() || (bWm && !options.m_strImageDir.empty()) || (!bWm && !strKb.empty()))
        return Usage();
    if (!options.m_strImageDir.empty() && !std::filesystem::is_directory(options.m_strImageDir)) {
        std::fprintf(stderr, "%s: no such folder (--image-dir)\n", options.m_strImageDir.c_str());
        return kExitUnreadable;
    }
    if (bWm)
        return LintWm(strPath, strKb);

    // A source is read as build reads it: whatever build refuses is an error here too.
    CKbSource source;
    std::vector<CSourceError> listErrors;
    // Says whether LintKb may run. A source that was opened but not read through still has its
    // errors printed, but its model is not linted.
    bool bModel = false;
    if (IsSourcePath(strPath)) {
        CZenkorDoc doc;
        const CSourceRead read = ReadBuildKbSource(strPath, source, doc, listErrors);
        if (!read.bOpened) {
            PrintErrors(listErrors, stderr);
            return kExitUnreadable;
        }
        bModel = read.bRead;
    } else {
        if (!LoadKbSource(strPath, source, listErrors)) {
            PrintErrors(listErrors, stderr);
            return kExitUnreadable;
        }
        bModel = true;
    }
    PrintErrors(listErrors, stdout);
    // Errors from reading and from LintKb add up: 1 of the first and 2 of the second print "3
    // error(s)" and give exit code 1.
    int nErrors = static_cast<int>(listErrors.size()), nWarnings = 0;
    if (bModel)
        for (const CLintFinding& finding : LintKb(source, options)) {
            std::printf("%s\n", finding.Format(strPath).c_str());
            (finding.m_level == CLintFinding::Level::Error ? nErrors : nWarnings)++;
        }
    return Summary(nErrors, nWarnings);
}

// The initializer enters the command in the table during static initialization; the variable is
// there only to make that call happen.
const bool registered = RegisterCommand(
    "lint", kUsage, &RunLint,
    "Checks a knowledge base (source or archive) or, with --wm, working memories; findings on\n"
    "stdout as FILE:LINE:COLUMN: error|warning: ...; exit 1 with an error, 0 with warnings alone.");

}  // namespace
