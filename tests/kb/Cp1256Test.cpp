// The Windows-1256 codec: both directions, UTF-16, and what has no 8-bit form.
#include <gtest/gtest.h>

#include "kb/Cp1256.h"

TEST(Cp1256, EveryByteRoundTripsThroughUtf8) {
    for (int c = 0; c < 256; ++c) {
        std::string one(1, static_cast<char>(c));
        EXPECT_EQ(Cp1256::FromUtf8(Cp1256::ToUtf8(one)), one) << c;
    }
}

TEST(Cp1256, KnownCharacters) {
    struct Case {
        const char* pszUtf8;
        const char* pszCp1256;
    } cases[] = {
        {"القرون", "\xC7\xE1\xDE\xD1\xE6\xE4"},
        {"با", "\xC8\xC7"},
        {"€", "\x80"},
        {"پ", "\x81"},
        {"é", "\xE9"},
        {"،", "\xA1"},
        {"ے", "\xFF"},
        {"abc-1", "abc-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszUtf8);
        EXPECT_EQ(Cp1256::FromUtf8(c.pszUtf8), c.pszCp1256);
        EXPECT_EQ(Cp1256::ToUtf8(c.pszCp1256), c.pszUtf8);
    }
}

TEST(Cp1256, NoEightBitFormBecomesAQuestionMark) {
    struct Case {
        std::string utf8;
        std::string cp1256;
    } cases[] = {
        {"中", "?"},
        {"a😀b", "a?b"},
        {"\xC3", "?"},  // cut short at the end
        {"\xC3"
         "a",
         "?a"},                 // cut short before an ASCII byte
        {"\x80", "?"},          // stray continuation byte
        {"\xC0\x80", "?"},      // overlong NUL
        {"\xED\xA0\x80", "?"},  // encoded surrogate
        {"\xFF", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1256::FromUtf8(c.utf8), c.cp1256);
}

TEST(Cp1256, FromUtf16) {
    EXPECT_EQ(Cp1256::FromUtf16(u"\u0628\u0627"), "\xC8\xC7");
    EXPECT_EQ(Cp1256::FromUtf16(u"x\U0001F600y"), "x?y");  // a pair is one character
    EXPECT_EQ(Cp1256::FromUtf16(std::u16string{u'a', char16_t(0xD800)}), "a?");
    EXPECT_EQ(Cp1256::FromUtf16(std::u16string{char16_t(0xDC00), u'a'}), "?a");
    EXPECT_EQ(Cp1256::FromUtf16Le(std::string("\x28\x06\x41\x00", 4)),
              "\xC8"
              "A");
}
