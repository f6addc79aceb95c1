#pragma once

#include <optional>
#include <string>
#include <string_view>

// The platform's edge of the text encoding: models hold Windows-1256 bytes,
// what a widget shows and what a user types is Unicode. Every conversion of
// the platform goes through here.

// Windows-1256 bytes to UTF-8; every byte has a character, so this never fails.
std::string PlatformToUtf8(std::string_view strCp1256);

// UTF-8 to Windows-1256; empty when the text holds a character the code page
// lacks, or is not valid UTF-8.
std::optional<std::string> PlatformFromUtf8(std::string_view strUtf8);

// What a user typed (UTF-8) to Windows-1256, the Arabic-Indic digits (U+0660
// to U+0669) and the Eastern Arabic-Indic ones (U+06F0 to U+06F9) taken as the
// ASCII digits they are, since the code page has neither; empty as above.
std::optional<std::string> PlatformFromTyped(std::string_view strUtf8);
// The same digits folded to ASCII, the rest of the UTF-8 text unchanged.
std::string FoldTypedDigits(std::string_view strUtf8);

// UTF-8 literal of our own source to Windows-1256 (the literal is known to
// fit); characters outside the code page become '?'.
std::string PlatformLiteral(std::string_view strUtf8);

// True when strText starts with strPrefix, letter case ignored (full Unicode
// case folding of both sides, as a list box's own prefix search does).
bool StartsWithNoCase(std::string_view strText, std::string_view strPrefix);

// Equal, letter case ignored.
bool EqualsNoCase(std::string_view strA, std::string_view strB);
