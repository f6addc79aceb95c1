/*
 * Converts between the Windows-1256 bytes the models hold and UTF-8, and compares such bytes
 * without regard to letter case. Typed text goes through two steps: its digits are folded while it
 * is still UTF-8, then the strict conversion runs, which gives nothing for text that would not
 * survive the round trip. Comparisons go back to Unicode first, because case folding is defined
 * there and not on code page bytes.
 */
#include "platform/Text.h"

#include <unicode/unistr.h>

#include "kb/Cp1256.h"

std::string PlatformToUtf8(std::string_view strCp1256) {
    return Cp1256::ToUtf8(strCp1256);
}

std::optional<std::string> PlatformFromUtf8(std::string_view strUtf8) {
    // The codec writes '?' for what it cannot code; a text that does not come
    // back unchanged held such a character (or was not UTF-8).
    std::string str = Cp1256::FromUtf8(strUtf8);
    if (Cp1256::ToUtf8(str) != strUtf8) {
        return std::nullopt;
    }
    return str;
}

std::string FoldTypedDigits(std::string_view strUtf8) {
    // U+0660..U+0669 are D9 A0..D9 A9 in UTF-8, U+06F0..U+06F9 are DB B0..DB B9.
    std::string strOut;
    strOut.reserve(strUtf8.size());
    for (std::size_t n = 0; n < strUtf8.size(); ++n) {
        const auto c = static_cast<unsigned char>(strUtf8[n]);
        // A last byte is paired with 0, which lies in neither digit range, so it is copied as it
        // is.
        const auto next =
            n + 1 < strUtf8.size() ? static_cast<unsigned char>(strUtf8[n + 1]) : 0u;
        if (c == 0xD9 && next >= 0xA0 && next <= 0xA9) {
            // D9 A3 gives '3', as A3 - A0 is 3; the extra step of n then skips the second byte.
            strOut.push_back(static_cast<char>('0' + (next - 0xA0)));
            ++n;
        } else if (c == 0xDB && next >= 0xB0 && next <= 0xB9) {
            strOut.push_back(static_cast<char>('0' + (next - 0xB0)));
            ++n;
        } else {
            strOut.push_back(static_cast<char>(c));
        }
    }
    return strOut;
}

std::optional<std::string> PlatformFromTyped(std::string_view strUtf8) {
    return PlatformFromUtf8(FoldTypedDigits(strUtf8));
}

std::string PlatformLiteral(std::string_view strUtf8) {
    return Cp1256::FromUtf8(strUtf8);
}

namespace {
icu::UnicodeString Folded(std::string_view strCp1256) {
    std::string utf8 = Cp1256::ToUtf8(strCp1256);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    u.foldCase();
    return u;
}
}  // namespace

bool StartsWithNoCase(std::string_view strText, std::string_view strPrefix) {
    return Folded(strText).startsWith(Folded(strPrefix));
}

bool EqualsNoCase(std::string_view strA, std::string_view strB) {
    return Folded(strA) == Folded(strB);
}
