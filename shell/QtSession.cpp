/*
 * Plays a session script from standard input on the Qt windows, after reading the optional day
 * from the arguments.
 */
#include "shell/QtSession.h"

#include <iostream>
#include <optional>

#include "engine/Clock.h"
#include "platform/ReportPdf.h"
#include "platform/qt/QtSessionBackend.h"
#include "platform/qt/QtSessionUser.h"
#include "session/JsonSession.h"
#include "session/TodayOption.h"

namespace {

constexpr int kExitUsage = 64;

}  // namespace

int RunQtSession(const std::vector<std::string>& listArgs) {
    std::optional<CDateTime> today;
    for (std::size_t i = 0; i < listArgs.size(); ++i) {
        CDateTime day;
        if (listArgs[i] == "--today" && i + 1 < listArgs.size() &&
            ParseToday(listArgs[i + 1], day)) {
            // A repeated --today replaces the earlier day. The step after it skips the date, which
            // would otherwise be taken for an option and refused.
            today = day;
            ++i;
        } else {
            std::cerr << "usage: fulbex --session [--today D/M/YYYY] < SCRIPT\n"
                         "  (--today wants a date D/M/YYYY)\n";
            return kExitUsage;
        }
    }
    // Always built, but handed to Run only when a day was given; without one Run gets a null
    // clock.
    CFixedClock clock(today.value_or(CDateTime{}));
    CJsonSession session(std::cin, std::cout, std::cerr);
    session.SetPdfWriter(&WriteReportPdfHeadless);
    // The backend is built on the session and the user on the backend, so this order has to stay.
    CQtSessionBackend backend(session);
    CQtSessionUser user(backend);
    return session.Run(backend, user, today ? &clock : nullptr);
}
