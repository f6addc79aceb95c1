// Temporary: the code page through ICU until kb/ provides its own codec.
#include "kb/Cp1256.h"

#include <unicode/ucnv.h>

#include <memory>

namespace {
struct CConverterClose {
    void operator()(UConverter* p) const { ucnv_close(p); }
};
// The returned pointer closes the converter on every way out of the callers, early returns
// included.
std::unique_ptr<UConverter, CConverterClose> Open() {
    UErrorCode err = U_ZERO_ERROR;
    return std::unique_ptr<UConverter, CConverterClose>(ucnv_open("windows-1256", &err));
}
}  // namespace

std::string Cp1256ToUtf8(std::string_view str) {
    auto conv = Open();
    std::u16string u(str.size() * 2 + 1, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv.get(), u.data(), static_cast<int32_t>(u.size()), str.data(),
                              static_cast<int32_t>(str.size()), &err);
    // Cuts the buffer to the units written; a failed conversion gives an empty string.
    u.resize(U_SUCCESS(err) ? n : 0);
    std::string out;
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes suffice, as Windows-1256 has no character beyond U+FFFF. Byte 0x80, the
            // euro sign U+20AC, becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> Utf8ToCp1256(std::string_view str) {
    auto conv = Open();
    UErrorCode err = U_ZERO_ERROR;
    // ICU substitutes by default; stopping turns a character that the code page lacks into an
    // error, and so into nullopt.
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    // UTF-8 to UTF-16 first, through ICU's own UTF-8 converter.
    UConverter* utf8 = ucnv_open("UTF-8", &err);
    ucnv_setToUCallBack(utf8, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    // UTF-8 never yields more UTF-16 units than it has bytes; the extra one leaves room for the
    // terminating zero.
    std::u16string u(str.size() + 1, u'\0');
    int32_t n = ucnv_toUChars(utf8, u.data(), static_cast<int32_t>(u.size()), str.data(),
                              static_cast<int32_t>(str.size()), &err);
    ucnv_close(utf8);
    // One check covers the steps above, since ICU calls handed a failed err return at once.
    if (U_FAILURE(err)) {
        return std::nullopt;
    }
    std::string out(n * 2 + 1, '\0');
    int32_t m = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                u.data(), n, &err);
    if (U_FAILURE(err)) {
        return std::nullopt;
    }
    out.resize(m);
    return out;
}
