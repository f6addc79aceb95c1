/*
 * Converts text between Windows-1256 bytes and Unicode, one character at a time. Outwards, a byte
 * indexes a table; inwards, a binary search over the same table inverted finds the byte. The UTF-8
 * and UTF-16 decoders split their input into characters and pass well-formed ones to FromUnicode,
 * so a bad sequence costs a '?' and decoding goes on.
 */
#include "kb/Cp1256.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Cp1256 {
namespace {

// Unicode characters of the bytes 0x80-0xFF.
constexpr char16_t kHigh[128] = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0679, 0x2039,
    0x0152, 0x0686, 0x0698, 0x0688, 0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA, 0x00A0, 0x060C, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x061B, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x061F, 0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633,
    0x0634, 0x0635, 0x0636, 0x00D7, 0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x0649, 0x064A, 0x00EE, 0x00EF, 0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
};

struct CReverseEntry {
    char16_t ch;
    unsigned char c;
};

// kHigh inverted and sorted by character, for FromUnicode.
const std::array<CReverseEntry, 128>& Reverse() {
    // Built on the first call; the language guarantees a single initialisation even when several
    // threads arrive together.
    static const std::array<CReverseEntry, 128> table = [] {
        std::array<CReverseEntry, 128> t{};
        for (int i = 0; i < 128; ++i)
            t[i] = CReverseEntry{kHigh[i], static_cast<unsigned char>(0x80 + i)};
        // FromUnicode's binary search relies on this ascending order.
        std::sort(t.begin(), t.end(), [](auto& a, auto& b) { return a.ch < b.ch; });
        return t;
    }();
    return table;
}

// Three bytes are enough because ToUnicode yields nothing above 0xFFFF. For example, 0x067E gives
// 0xC0 | 0x19 and 0x80 | 0x3E, the bytes D9 BE; 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace

char32_t ToUnicode(unsigned char c) {
    return c < 0x80 ? char32_t(c) : char32_t(kHigh[c - 0x80]);
}

char FromUnicode(char32_t ch) {
    if (ch < 0x80)
        return static_cast<char>(ch);
    if (ch > 0xFFFF)
        return '?';
    const auto& table = Reverse();
    // The search returns the first entry not below ch, which may be a larger neighbour or the end,
    // so equality is checked afterwards: 0x00A1 lands on 0x00A2 and becomes '?'.
    auto it = std::lower_bound(table.begin(), table.end(), ch,
                               [](const CReverseEntry& e, char32_t x) { return e.ch < x; });
    if (it == table.end() || it->ch != ch)
        return '?';
    return static_cast<char>(it->c);
}

std::string ToUtf8(std::string_view strCp1256) {
    std::string out;
    // Two bytes cover each character below 0x800; those above take three, so the string may still
    // grow.
    out.reserve(strCp1256.size() * 2);
    for (char c : strCp1256) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string FromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int nMore;
        char32_t ch;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            nMore = 1;
            ch = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            nMore = 2;
            ch = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            nMore = 3;
            ch = c & 0x07;
        } else {
            out += '?';  // a stray continuation byte or an invalid lead byte
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Stops at the end of the input or at the first byte that is not a continuation, so j
        // reaches i + 1 + nMore only for a complete sequence. With E2 82 41 it stops at 41: one
        // '?' is written and 41 is then decoded as 'A'.
        for (; j < s.size() && j <= i + nMore; ++j) {
            unsigned char cc = static_cast<unsigned char>(s[j]);
            if ((cc & 0xC0) != 0x80)
                break;
            ch = (ch << 6) | (cc & 0x3F);
        }
        if (j != i + 1 + nMore) {
            out += '?';  // cut short: resynchronise at the byte that broke the sequence
            i = j;
            continue;
        }
        i = j;
        // The smallest character that needs each length, indexed by nMore. C1 81 decodes to 0x41,
        // below 0x80, so it gives '?' and not 'A'.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        out += ch < kLeast[nMore] ? '?' : FromUnicode(ch);  // overlong forms are malformed
    }
    return out;
}

std::string FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t u = s[i];
        // The length test comes before s[i + 1] is read. A high surrogate at the very end fails it
        // and falls to the next branch as a lone one.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            ++i;  // a character beyond the basic plane: one character, no 8-bit form
            out += '?';
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += '?';
        } else {
            out += FromUnicode(u);
        }
    }
    return out;
}

std::string FromUtf16Le(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    // The casts to unsigned char keep a byte of 0x80 or more from sign-extending into the other
    // half. The bytes 7E 06 give 0x7E | 0x0600 = 0x067E.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return FromUtf16(units);
}

}  // namespace Cp1256
