#include "engine/DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

std::string FormatTwoDecimals(double dValue) {
    char buf[400];
    double a = std::fabs(dValue);
    // Halfway cases at the third decimal are exactly the odd eighths; all of
    // them have an exact three-decimal spelling, rounded up here by hand.
    double eighths = a * 8.0;
    if (std::isfinite(a) && a < 1e15 && eighths == std::floor(eighths) &&
        std::fmod(eighths, 2.0) == 1.0) {
        int n = std::snprintf(buf, sizeof buf, "%.3f", dValue);
        std::string text(buf, static_cast<std::size_t>(n - 1));  // drop the final '5'
        std::size_t i = text.size();
        while (i-- > 0) {
            char& c = text[i];
            if (c == '.')
                continue;
            if (c < '0' || c > '9') {  // the sign: every digit carried
                text.insert(i + 1, 1, '1');
                return text;
            }
            if (c != '9') {
                ++c;
                return text;
            }
            c = '0';
        }
        text.insert(0, 1, '1');
        return text;
    }
    // Whole numbers, the usual result of arithmetic on counts and day numbers:
    // their digits and ".00", the sign kept (also that of -0.0).
    if (a < 1e15 && a == std::floor(a)) {
        char* p = buf;
        if (std::signbit(dValue))
            *p++ = '-';
        // The bound leaves room for ".00" after the digits.
        auto whole = std::to_chars(p, buf + sizeof buf - 3, static_cast<long long>(a));
        if (whole.ec == std::errc()) {
            std::memcpy(whole.ptr, ".00", 3);
            return std::string(buf, whole.ptr + 3);
        }
    }
    if (!std::isfinite(dValue)) {
        int n = std::snprintf(buf, sizeof buf, "%.2f", dValue);
        return std::string(buf, static_cast<std::size_t>(n > 0 ? n : 0));
    }
    // Exact decimal expansion, correctly rounded: as "%.2f" without its cost.
    auto result = std::to_chars(buf, buf + sizeof buf, dValue, std::chars_format::fixed, 2);
    if (result.ec == std::errc()) {
        return std::string(buf, result.ptr);
    }
    // The buffer holds the largest double's 309 digits; should that ever fail, the C library.
    int n = std::snprintf(buf, sizeof buf, "%.2f", dValue);
    return std::string(buf, static_cast<std::size_t>(n > 0 && n < int(sizeof buf) ? n : 0));
}
