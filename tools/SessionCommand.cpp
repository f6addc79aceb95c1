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
constexpr const char* kUsage = "[--today D/M/YYYY] [--preload-pdf AFTER_MS] < SCRIPT";
constexpr int kMaxPreloadDelayMs = 60 * 1000;
// How long the driver must be quiet before the PDF writer is loaded meanwhile:
// longer than the gap between commands a program sends, shorter than a grower reads.
constexpr int kQuietMs = 5;

bool ParseDelay(const std::string& str, int& nMs) {
    if (str.empty() || str.size() > 6 || str.find_first_not_of("0123456789") != std::string::npos)
        return false;
    nMs = std::stoi(str);
    return nMs <= kMaxPreloadDelayMs;
}

int RunSession(const std::vector<std::string>& args) {
    std::optional<CDateTime> today;
    int nPreloadAfterMs = -1;  // no preload
    for (std::size_t i = 0; i < args.size(); ++i) {
        CDateTime day;
        if (args[i] == "--today" && i + 1 < args.size() && ParseToday(args[i + 1], day)) {
            today = day;
            ++i;
        } else if (args[i] == "--preload-pdf" && i + 1 < args.size() &&
                   ParseDelay(args[i + 1], nPreloadAfterMs)) {
            ++i;
        } else {
            std::cerr << "usage: fulbex-kb session " << kUsage
                      << "\n  (--today wants a date D/M/YYYY, --preload-pdf milliseconds from 0 to "
                      << kMaxPreloadDelayMs << ")\n";
            return kExitUsage;
        }
    }
    CFixedClock clock(today.value_or(CDateTime{}));
#ifdef FULBEX_SESSION_PDF
    // Qt's text layout enters only here: once a PDF is asked for or, with
    // --preload-pdf, the first time the driver leaves the session waiting
    // after that many milliseconds.
    CIdleInputBuffer input(STDIN_FILENO);
    if (nPreloadAfterMs >= 0)
        input.WhenQuiet(&PreloadReportPdfModule, kQuietMs, nPreloadAfterMs);
    std::istream in(&input);
    CJsonSession session(in, std::cout, std::cerr);
    session.SetPdfWriter(&WriteReportPdfFromModule);
#else
    (void)nPreloadAfterMs;  // nothing to load in a build without PDFs
    CJsonSession session(std::cin, std::cout, std::cerr);
#endif
    return session.Run(today ? &clock : nullptr);
}

const bool registered = RegisterCommand(
    "session", kUsage, &RunSession,
    "Runs the whole program headless in the current directory, played by a JSON script\n"
    "(--preload-pdf: readies the PDF writer the first time the script keeps it waiting, from\n"
    "AFTER_MS on).");

}  // namespace
