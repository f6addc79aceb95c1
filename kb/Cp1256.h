#pragma once

#include <string>
#include <string_view>

// The Windows-1256 (Arabic) code page, the form of every text in the knowledge base.
// Bytes 0x00-0x7F are ASCII; every byte 0x80-0xFF stands for one Unicode character.
// A character with no 8-bit form becomes '?', and so does each malformed UTF-8 or
// UTF-16 sequence.
namespace Cp1256 {

// The Unicode character of one 8-bit byte.
char32_t ToUnicode(unsigned char c);
// The 8-bit form of a Unicode character, or '?' when it has none.
char FromUnicode(char32_t ch);

std::string ToUtf8(std::string_view strCp1256);
std::string FromUtf8(std::string_view strUtf8);
std::string FromUtf16(std::u16string_view strUtf16);
// UTF-16 given as little-endian byte pairs (an odd trailing byte is ignored).
std::string FromUtf16Le(std::string_view bytes);

}  // namespace Cp1256
