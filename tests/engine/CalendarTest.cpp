/*
 * Checks the day arithmetic, which counts from 1 January 1965 as day 0, and the writing of numbers
 * with two decimals. Tables pin single results, and a sweep checks that DateOfDayNumber undoes
 * DayNumber. DayNumber rolls parts that are out of range over into a real date, whereas
 * IsCalendarDate refuses them.
 */
#include "engine/Calendar.h"
#include "engine/DecimalText.h"

#include <gtest/gtest.h>

namespace {

struct DayCase {
    std::int64_t nYear;
    std::int64_t nMonth;
    std::int64_t nDay;
    std::int64_t nExpected;
};

// Months out of range carry into the year and days count on from there: 28 February 2002 is 13572,
// so 31 February is 13575, the same as 3 March.
const DayCase kDayCases[] = {
    {1965, 1, 1, 0},       {1965, 1, 2, 1},       {1964, 12, 31, -1},   {1966, 1, 1, 365},
    {1969, 1, 1, 1461},                                                  // 1968 is a leap year
    {2000, 3, 1, 12843},   {2000, 2, 29, 12842},  {2002, 2, 31, 13575},  // rolls over to 3 March
                                                                         // 2002
    {2002, 3, 3, 13575},   {2002, 13, 1, 13879},   // month 13: January of the next year
    {2003, 1, 1, 13879},   {2002, 3, 0, 13572},    // day 0: last day of the month before
    {2002, 2, 28, 13572},  {2002, 0, 1, 13483},    // month 0: December of the year before
    {2001, 12, 1, 13483},  {1900, 3, 1, -23682},   // 1900 is not a leap year
    {1900, 2, 29, -23682}, {2024, 1, -30, 21518},  // negative days count back
    {2023, 12, 1, 21518},
};

TEST(CalendarTest, DayNumbersFrom1965) {
    for (const auto& c : kDayCases)
        EXPECT_EQ(DayNumber(c.nYear, c.nMonth, c.nDay), c.nExpected)
            << c.nDay << "/" << c.nMonth << "/" << c.nYear;
}

TEST(CalendarTest, DateOfDayNumberRoundTrips) {
    for (std::int64_t n = -800000; n <= 800000; n += 997) {
        CCivilDate d = DateOfDayNumber(n);
        EXPECT_EQ(DayNumber(d.nYear, d.nMonth, d.nDay), n);
        // Needed besides the round trip: DayNumber rolls over, so a wrong result such as 31
        // February would still give the right number.
        EXPECT_TRUE(IsCalendarDate(d.nYear, d.nMonth, d.nDay));
    }
    CCivilDate d = DateOfDayNumber(13575);
    EXPECT_EQ(d.nYear, 2002);
    EXPECT_EQ(d.nMonth, 3);
    EXPECT_EQ(d.nDay, 3);
}

TEST(CalendarTest, ExtremePartsDoNotOverflow) {
    // Parts as large as the interpreter's 32-bit read can deliver.
    std::int64_t n = DayNumber(2147483647, 2147483647, 2147483647);
    // The month alone carries about 179 million years, and the count is near 8.5e11 days, far past
    // 32 bits.
    CCivilDate d = DateOfDayNumber(n);
    EXPECT_EQ(DayNumber(d.nYear, d.nMonth, d.nDay), n);
    EXPECT_LT(DayNumber(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1), 0);
}

// 0 to 49 become 20xx and 50 to 99 become 19xx; other years, negative ones too, stay as they are.
TEST(CalendarTest, TwoDigitYears) {
    EXPECT_EQ(WidenYear(0), 2000);
    EXPECT_EQ(WidenYear(49), 2049);
    EXPECT_EQ(WidenYear(50), 1950);
    EXPECT_EQ(WidenYear(99), 1999);
    EXPECT_EQ(WidenYear(100), 100);
    EXPECT_EQ(WidenYear(2024), 2024);
    EXPECT_EQ(WidenYear(-1), -1);
}

TEST(CalendarTest, CalendarDates) {
    EXPECT_TRUE(IsCalendarDate(2024, 2, 29));
    EXPECT_FALSE(IsCalendarDate(2023, 2, 29));
    EXPECT_FALSE(IsCalendarDate(2023, 4, 31));
    EXPECT_FALSE(IsCalendarDate(2023, 13, 1));
    EXPECT_FALSE(IsCalendarDate(2023, 1, 0));
}

struct FormatCase {
    double dValue;
    const char* strExpected;
};

// 0.125 and 0.625 are exact in binary, so they are true halves; rounding half to even would give
// 0.12 and 0.62.
const FormatCase kFormatCases[] = {
    {0.125, "0.13"},  // halfway: away from zero
    {-0.125, "-0.13"},
    {0.375, "0.38"},
    {0.625, "0.63"},
    {2.875, "2.88"},
    {0.124, "0.12"},
    {0.0, "0.00"},
    {90.0, "90.00"},
    {-5.0, "-5.00"},
    {1.005, "1.00"},  // not exactly halfway in binary
    {12843.0, "12843.00"},
    {1e20, "100000000000000000000.00"},
    {1234567.125, "1234567.13"},
};

TEST(CalendarTest, TwoDecimals) {
    for (const auto& c : kFormatCases)
        EXPECT_EQ(FormatTwoDecimals(c.dValue), c.strExpected) << c.dValue;
    // A minus sign, 309 digits, the point and two decimals make 313.
    EXPECT_EQ(FormatTwoDecimals(-1.7976931348623157e308).size(), 313u);
}

}  // namespace
