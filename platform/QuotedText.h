#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Quoted texts of the resource files, dialog templates (res/dialogs/*.dlg) and
// the strings table (res/strings.txt), read by this one reader under one
// policy: a text that is not well formed is an error, never guessed at; the
// caller names the file and line.
//
// A quoted text is a double quote, then UTF-8 characters up to the next
// unescaped double quote; the escapes are \" \\ \n and \t, any other
// backslash is an error, and so is a line that ends before the closing quote.

// Reads the quoted text that starts at line[nPos] (a '"'). On success strText
// holds the text inside (escapes resolved, still UTF-8) and nPos points just
// past the closing quote; otherwise strError says what is wrong.
bool ReadQuotedText(std::string_view line, std::size_t& nPos, std::string& strText,
                    std::string& strError);

// Longest text a resource may hold, in bytes of UTF-8.
inline constexpr std::size_t kMaxResourceText = 4096;

// A resource text's UTF-8 as the screens hold it (Windows-1256); false with
// strError when it is too long or holds a character the code page lacks.
bool CodeResourceText(std::string_view strUtf8, std::string& strCp1256, std::string& strError);
