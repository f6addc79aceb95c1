/*
 * Turns a day given as text into a CDateTime at noon, and writes the result only when the day is
 * real.
 */
#include "session/TodayOption.h"

#include <cstdio>

bool ParseToday(const std::string& strText, CDateTime& today) {
    int nDay = 0;
    int nMonth = 0;
    int nYear = 0;
    char tail = 0;
    // The %c catches trailing text: "1/2/2024x" converts four items and is refused.
    if (std::sscanf(strText.c_str(), "%d/%d/%d%c", &nDay, &nMonth, &nYear, &tail) != 3)
        return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > kDays[nMonth - 1] || nYear < 1 ||
        nYear > 9999)
        return false;
    // 1900 is not a leap year, 2000 is.
    bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    if (nMonth == 2 && nDay == 29 && !bLeap)
        return false;
    today = CDateTime{nYear, nMonth, nDay, 12, 0, 0};
    return true;
}
