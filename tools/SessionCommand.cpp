// fulbex-kb session: the whole program in the current directory, headless,
// played by a script on standard input (session/JsonSession.h).
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "session/JsonSession.h"
#include "session/TodayOption.h"
#include "engine/Clock.h"
#ifdef FULBEX_SESSION_PDF
#include <unistd.h>

#include "IdleInput.h"
#include "ReportPdfLoader.h"
#endif

namespace {

constexpr int kExitUsage = 64;
constexpr const char* kUsage = "[--today D/M/YYYY] [--preload-pdf] < SCRIPT";
// How long the driver must be quiet before the PDF writer is loaded meanwhile:
// longer than the gap between commands a program sends, shorter than a grower reads.
constexpr int kQuietMs = 5;

int RunSession(const std::vector<std::string>& args) {
    std::optional<CDateTime> today;
    bool bPreloadPdf = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        CDateTime day;
        if (args[i] == "--today" && i + 1 < args.size() && ParseToday(args[i + 1], day)) {
            today = day;
            ++i;
        } else if (args[i] == "--preload-pdf") {
            bPreloadPdf = true;
        } else {
            std::cerr << "usage: fulbex-kb session " << kUsage
                      << "\n  (--today wants a date D/M/YYYY)\n";
            return kExitUsage;
        }
    }
    CFixedClock clock(today.value_or(CDateTime{}));
#ifdef FULBEX_SESSION_PDF
    // Qt's text layout enters only here: once a PDF is asked for or, with
    // --preload-pdf, the first time the driver leaves the session waiting.
    CIdleInputBuffer input(STDIN_FILENO);
    if (bPreloadPdf)
        input.WhenQuiet(&PreloadReportPdfModule, kQuietMs);
    std::istream in(&input);
    CJsonSession session(in, std::cout, std::cerr);
    session.SetPdfWriter(&WriteReportPdfFromModule);
#else
    (void)bPreloadPdf;  // nothing to load in a build without PDFs
    CJsonSession session(std::cin, std::cout, std::cerr);
#endif
    return session.Run(today ? &clock : nullptr);
}

const bool registered = RegisterCommand(
    "session", kUsage, &RunSession,
    "Runs the whole program headless in the current directory, played by a JSON script\n"
    "(--preload-pdf: readies the PDF writer the first time the script keeps it waiting).");

}  // namespace
