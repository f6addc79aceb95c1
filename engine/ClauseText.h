#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/Tcl80.h"

// What both the compiling and the deciding of compact clauses read of a text.

// A text's first eight bytes (zero beyond its end): two texts of one length
// up to eight bytes are equal exactly when their words are.
inline std::uint64_t TextWord(const CExprOperand& operand) {
    std::uint64_t nWord = 0;
    if (operand.nKind == CExprOperand::Str && operand.nLen > 0)
        std::memcpy(&nWord, operand.pText, std::min<std::size_t>(operand.nLen, sizeof nWord));
    return nWord;
}

inline bool HoldsCapital(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}
