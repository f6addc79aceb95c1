#pragma once

#include <string>
#include <string_view>

// Small text helpers of the checks (lint, working-memory checks).

// The text in double quotes, as findings quote what they point at.
inline std::string Quoted(std::string_view str) {
    return "\"" + std::string(str) + "\"";
}

// A decimal number (optional sign, digits, at most one '.'), which compares the
// same with or without quotes.
inline bool IsNumber(std::string_view str) {
    std::size_t n = (!str.empty() && (str[0] == '-' || str[0] == '+')) ? 1 : 0;
    bool bDigits = false, bDot = false;
    for (; n < str.size(); ++n) {
        if (str[n] >= '0' && str[n] <= '9')
            bDigits = true;
        else if (str[n] == '.' && !bDot)
            bDot = true;
        else
            return false;
    }
    return bDigits;
}
