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
