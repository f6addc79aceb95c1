#pragma once

#include <string>

// A number written as "%-.2f" does: fixed point, exactly two decimals, a
// minus sign for negative numbers, no blanks. A value exactly halfway
// between two results rounds away from zero (0.125 gives "0.13", -0.125
// gives "-0.13"), where the C library would round to even.
std::string FormatTwoDecimals(double dValue);
