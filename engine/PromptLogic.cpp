/*
 * Decides for three kinds of prompt whether OK closes them, and with which answer or message. The
 * list and text prompts hand their input back unchanged, while the date prompt parses it, measures
 * its distance from the given time and formats it anew. Nothing is kept between calls except the
 * two message texts.
 */
#include "engine/PromptLogic.h"

#include <cmath>
#include <cstdio>

#include "engine/Calendar.h"
#include "kb/Cp1256.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSeparator(char c) {
    return c == '/' || c == '-' || c == '.';
}

// Reads 1 to nMax digits at p; false when there are none or too many.
bool ReadPart(std::string_view text, std::size_t& p, int nMax, int& nValue) {
    std::size_t start = p;
    nValue = 0;
    while (p < text.size() && IsDigit(text[p])) {
        // Tested before the digit is added, so nValue never exceeds nMax digits and, with at most
        // 4 here, cannot overflow.
        if (p - start == static_cast<std::size_t>(nMax))
            return false;
        nValue = nValue * 10 + (text[p] - '0');
        ++p;
    }
    return p > start;
}

// day/month/year, digits only, as the message asks for; false when unreadable.
bool ReadDate(std::string_view text, CCivilDate& date) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    text = text.substr(b, e - b);
    std::size_t p = 0;
    int nDay = 0;
    int nMonth = 0;
    int nYear = 0;
    if (!ReadPart(text, p, 2, nDay) || p >= text.size() || !IsSeparator(text[p]))
        return false;
    char sep = text[p++];
    // The second separator must repeat the first: "1/2-2020" is unreadable.
    if (!ReadPart(text, p, 2, nMonth) || p >= text.size() || text[p] != sep)
        return false;
    ++p;
    std::size_t yearStart = p;
    if (!ReadPart(text, p, 4, nYear) || p != text.size())
        return false;
    std::int64_t year = nYear;
    // The typed width decides, not the value: "5" and "05" are widened, "005" stays 5.
    if (p - yearStart <= 2)
        year = WidenYear(nYear);
    if (!IsCalendarDate(year, nMonth, nDay))
        return false;
    date.nYear = year;
    date.nMonth = nMonth;
    date.nDay = nDay;
    return true;
}

}  // namespace

CPromptOk ListPromptOk(std::optional<std::string_view> selected) {
    CPromptOk ok;
    if (!selected)
        return ok;
    ok.bClose = true;
    ok.strValue = std::string(*selected);
    return ok;
}

CPromptOk DatePromptOk(std::string_view strTyped, const CDateTime& now) {
    CPromptOk ok;
    CCivilDate date;
    if (!ReadDate(strTyped, date)) {
        ok.strMessage = DateFormatMessage();
        return ok;
    }
    // From the current moment to the date at midnight, in days, cut toward zero.
    double span = static_cast<double>(DayNumber(date.nYear, date.nMonth, date.nDay) -
                                      DayNumber(now.nYear, now.nMonth, now.nDay)) -
                  (now.nHour * 3600.0 + now.nMinute * 60.0 + now.nSecond) / 86400.0;
    // At 18:00, tomorrow is 0.25 days off and cuts to 0, so it passes; the day after gives 1.25,
    // cuts to 1 and is refused. At the far end, -150.75 cuts to -150 and still passes.
    double whole = std::trunc(span);
    if (whole > 0.0 || whole < -150.0) {
        ok.strMessage = DateRangeMessage();
        return ok;
    }
    char buf[64];
    // Written without padding and with "/" whatever was typed: "05-03-2024" becomes "#5/3/2024#",
    // a form OperandOf leaves unquoted for bare types.
    std::snprintf(buf, sizeof buf, "#%d/%d/%lld#", date.nDay, date.nMonth,
                  static_cast<long long>(date.nYear));
    ok.bClose = true;
    ok.strValue = buf;
    return ok;
}

CPromptOk TextPromptOk(std::string_view strTyped) {
    CPromptOk ok;
    ok.bClose = true;
    ok.strValue = std::string(strTyped);
    return ok;
}

const std::string& DateFormatMessage() {
    // Converted on the first call only; the returned reference stays valid afterwards.
    static const std::string text = Cp1256::FromUtf8("ادخل التاريخ بهذا الشكل dd/mm/yyyy");
    return text;
}

const std::string& DateRangeMessage() {
    static const std::string text = Cp1256::FromUtf8("ادخل التاريخ الصحيح من فضلك");
    return text;
}
