/*
 * Reads a quoted text and converts it for the screens in two separate steps: ReadQuotedText
 * resolves the escapes, and CodeResourceText limits the length and changes the encoding.
 */
#include "platform/QuotedText.h"

#include "platform/Text.h"

bool ReadQuotedText(std::string_view line, std::size_t& nPos, std::string& strText,
                    std::string& strError) {
    if (nPos >= line.size() || line[nPos] != '"') {
        strError = "a text must start with a double quote";
        return false;
    }
    strText.clear();
    // From nPos 0, the line "a\"b" gives a"b and leaves nPos at 6. Going byte by byte is enough,
    // since no byte of a multi-byte UTF-8 character equals a quote or backslash.
    for (std::size_t i = nPos + 1; i < line.size();) {
        char c = line[i++];
        if (c == '"') {
            nPos = i;
            return true;
        }
        if (c != '\\') {
            strText += c;
            continue;
        }
        // A backslash that ends the line is reported as a missing closing quote.
        if (i >= line.size()) {
            break;
        }
        char e = line[i++];
        switch (e) {
            case 'n':
                strText += '\n';
                break;
            case 't':
                strText += '\t';
                break;
            case '"':
            case '\\':
                strText += e;
                break;
            default:
                strError = std::string("unknown escape \\") + e;
                return false;
        }
    }
    strError = "text without its closing quote";
    return false;
}

bool CodeResourceText(std::string_view strUtf8, std::string& strCp1256, std::string& strError) {
    // The limit counts UTF-8 bytes before conversion, so an Arabic letter uses two.
    if (strUtf8.size() > kMaxResourceText) {
        strError = "text longer than " + std::to_string(kMaxResourceText) + " bytes";
        return false;
    }
    auto coded = PlatformFromUtf8(strUtf8);
    if (!coded) {
        strError = "text with a character Windows-1256 lacks, or not UTF-8";
        return false;
    }
    strCp1256 = std::move(*coded);
    return true;
}
