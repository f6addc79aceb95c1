#pragma once

#include <cstdint>

// Day numbers: whole calendar days from 1 January 1965 (day 0), negative
// before it, on the proleptic Gregorian calendar with no time of day.

struct CCivilDate {
    std::int64_t nYear = 1965;
    int nMonth = 1;  // 1 to 12
    int nDay = 1;    // 1 to 31
};

// The day number of year/month/day, rolling over as a normalising calendar
// does: month 13 is January of the next year, month 0 December of the year
// before, day 0 the last day of the month before, day 31 of a 30-day month
// the first of the next. Any inputs give a result (no overflow for the
// 32-bit parts the interpreter delivers).
std::int64_t DayNumber(std::int64_t nYear, std::int64_t nMonth, std::int64_t nDay);

CCivilDate DateOfDayNumber(std::int64_t nDayNumber);

// Two-digit years: below 50 are 20yy, 50 to 99 are 19yy; others stand.
std::int64_t WidenYear(std::int64_t nYear);

// True when day and month name a real day of that year (no rollover).
bool IsCalendarDate(std::int64_t nYear, int nMonth, int nDay);
