#include "platform/Text.h"

#include <unicode/unistr.h>

#include "kb/Cp1256.h"

std::string PlatformToUtf8(std::string_view strCp1256) {
    return Cp1256ToUtf8(strCp1256);
}

std::optional<std::string> PlatformFromUtf8(std::string_view strUtf8) {
    return Utf8ToCp1256(strUtf8);
}

std::string PlatformLiteral(std::string_view strUtf8) {
    if (auto str = Utf8ToCp1256(strUtf8)) {
        return *str;
    }
    // Character by character, so one stray character does not lose the rest.
    std::string out;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(strUtf8.data(), static_cast<int32_t>(strUtf8.size())));
    for (int32_t i = 0; i < u.length();) {
        UChar32 c = u.char32At(i);
        std::string one;
        icu::UnicodeString(c).toUTF8String(one);
        auto coded = Utf8ToCp1256(one);
        out += coded && coded->size() == 1 ? *coded : std::string("?");
        i += U16_LENGTH(c);
    }
    return out;
}

namespace {
icu::UnicodeString Folded(std::string_view strCp1256) {
    std::string utf8 = Cp1256ToUtf8(strCp1256);
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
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
