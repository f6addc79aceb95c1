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
#include "ReportPdfLoader.h"
#endif

namespace {

constexpr int kExitUsage = 64;
constexpr const char* kUsage = "[--today D/M/YYYY] < SCRIPT";

int RunSession(const std::vector<std::string>& args) {
    std::optional<CDateTime> today;
    for (std::size_t i = 0; i < args.size(); ++i) {
        CDateTime day;
        if (args[i] == "--today" && i + 1 < args.size() && ParseToday(args[i + 1], day)) {
            today = day;
            ++i;
        } else {
            std::cerr << "usage: fulbex-kb session " << kUsage
                      << "\n  (--today wants a date D/M/YYYY)\n";
            return kExitUsage;
        }
    }
    CFixedClock clock(today.value_or(CDateTime{}));
    CJsonSession session(std::cin, std::cout, std::cerr);
#ifdef FULBEX_SESSION_PDF
    // Qt's text layout enters only here, and only once a PDF is asked for.
    session.SetPdfWriter(&WriteReportPdfFromModule);
#endif
    return session.Run(today ? &clock : nullptr);
}

const bool registered = RegisterCommand(
    "session", kUsage, &RunSession,
    "Runs the whole program headless in the current directory, played by a JSON script.");

}  // namespace
