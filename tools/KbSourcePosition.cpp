#include "KbSourcePosition.h"

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Line and column (characters) of the byte at nPos.
void LineAndColumn(const std::string& strRaw, std::size_t nPos, int& nLine, int& nColumn) {
    nLine = 1;
    std::size_t nLineStart = 0;
    for (std::size_t n = 0; n < nPos && n < strRaw.size(); ++n)
        if (strRaw[n] == '\n') {
            ++nLine;
            nLineStart = n + 1;
        }
    nColumn = 1;
    for (std::size_t n = nLineStart; n < nPos && n < strRaw.size(); ++n)
        if (!IsContinuation(strRaw[n]))
            ++nColumn;
}

// Past the end of the line at n and up to nIndent blanks of the next (all of them
// when nIndent is npos).
std::size_t NextLine(const std::string& strRaw, std::size_t n,
                     std::size_t nIndent = std::string::npos) {
    while (n < strRaw.size() && strRaw[n] != '\n') ++n;
    if (n < strRaw.size())
        ++n;
    for (std::size_t k = 0; k < nIndent && n < strRaw.size() && strRaw[n] == ' '; ++k) ++n;
    return n;
}

}  // namespace

bool PointInScalar(const std::string& strRaw, std::size_t nScalarPos, std::size_t nOffset,
                   int& nLine, int& nColumn) {
    if (nScalarPos >= strRaw.size())
        return false;
    const char chStart = strRaw[nScalarPos];
    std::size_t n = nScalarPos;
    if (chStart == '|' || chStart == '>') {
        // A block: its text starts on the next line; each line break of the text
        // stands for the break and the indentation after it.
        n = NextLine(strRaw, n);
        std::size_t nIndent = 0;  // the block's own, from its first line
        for (std::size_t b = n; b > 0 && strRaw[b - 1] == ' '; --b) ++nIndent;
        for (std::size_t k = 0; k < nOffset && n < strRaw.size(); ++k)
            n = strRaw[n] == '\n' ? NextLine(strRaw, n, nIndent) : n + 1;
    } else if (chStart == '\'' || chStart == '"') {
        ++n;
        for (std::size_t k = 0; k < nOffset && n < strRaw.size(); ++k) {
            if (chStart == '\'' && strRaw[n] == '\'' && n + 1 < strRaw.size() &&
                strRaw[n + 1] == '\'')
                n += 2;
            else if (chStart == '"' && strRaw[n] == '\\')
                n += 2;  // an escape reads as one byte; longer ones are rare in rules
            else if (strRaw[n] == '\n')
                n = NextLine(strRaw, n);  // a folded line break reads as one blank
            else
                ++n;
        }
    } else {
        for (std::size_t k = 0; k < nOffset && n < strRaw.size(); ++k)
            n = strRaw[n] == '\n' ? NextLine(strRaw, n) : n + 1;
    }
    LineAndColumn(strRaw, n, nLine, nColumn);
    return true;
}
