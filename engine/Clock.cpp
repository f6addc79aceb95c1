/*
 * Reads the system time as local calendar fields, adding 1900 to tm_year and 1 to the zero-based
 * tm_mon.
 */
#include "engine/Clock.h"

#include <ctime>

CDateTime CLocalClock::Now() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    CDateTime now;
    now.nYear = local.tm_year + 1900;
    now.nMonth = local.tm_mon + 1;
    now.nDay = local.tm_mday;
    now.nHour = local.tm_hour;
    now.nMinute = local.tm_min;
    now.nSecond = local.tm_sec;
    return now;
}
