/*
 * Converts between civil dates and day numbers with integer arithmetic alone, through a count from
 * 1970 shifted to the 1965 epoch. Years are taken to start in March, which puts the leap day last,
 * and are grouped in 400-year eras of 146097 days.
 */
#include "engine/Calendar.h"

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero; rounding down instead makes month 0 (m0 = -1) give year
    // -1 and month 12.
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days from 1 January 1970 to a civil date (month 1..12, day 1..31).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1 January 1965 counts as year 1964: era 4, yoe 364, doy 306, doe 133254, giving 584388 +
    // 133254 - 719468 = -1826.
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t kEpoch1965 = -1826;  // DaysFromCivil(1965, 1, 1)

}  // namespace

std::int64_t DayNumber(std::int64_t nYear, std::int64_t nMonth, std::int64_t nDay) {
    // Month rollover first, then the day counts from the first of that month.
    std::int64_t m0 = nMonth - 1;
    std::int64_t y = nYear + FloorDiv(m0, 12);
    int m = static_cast<int>(m0 - FloorDiv(m0, 12) * 12) + 1;
    return DaysFromCivil(y, m, 1) + (nDay - 1) - kEpoch1965;
}

CCivilDate DateOfDayNumber(std::int64_t nDayNumber) {
    std::int64_t z = nDayNumber + kEpoch1965 + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CCivilDate date;
    date.nDay = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.nMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.nYear = yoe + era * 400 + (date.nMonth <= 2);
    return date;
}

std::int64_t WidenYear(std::int64_t nYear) {
    if (nYear >= 0 && nYear < 50)
        return 2000 + nYear;
    if (nYear >= 50 && nYear <= 99)
        return 1900 + nYear;
    return nYear;
}

bool IsCalendarDate(std::int64_t nYear, int nMonth, int nDay) {
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31)
        return false;
    // 30 February 1965 comes back as 2 March, so the month differs and the date is refused.
    CCivilDate back = DateOfDayNumber(DayNumber(nYear, nMonth, nDay));
    return back.nMonth == nMonth && back.nDay == nDay;
}
