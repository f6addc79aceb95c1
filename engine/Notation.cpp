/*
 * Builds slot keys, turns values into expression operands and rewrites text reference by
 * reference. The rewriting class keeps a mask beside its text, one mark per byte, and its
 * replacements go through Splice, which keeps the two equally long. ReplaceAll reads the marks to
 * skip inserted text, while FindOriginal and OriginalEnd stop at it. ReplaceAll also shares a
 * search position with NextReference in the header.
 */
#include "engine/Notation.h"

#include <cstring>

std::string SlotKey(std::string_view strConcept, std::string_view strProperty) {
    // The fill character doubles as the separator: "ab" and "c" start as "----" and end as "ab-c".
    std::string key(strConcept.size() + 1 + strProperty.size(), '-');
    strConcept.copy(key.data(), strConcept.size());
    strProperty.copy(key.data() + strConcept.size() + 1, strProperty.size());
    return key;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty())
        return;
    // Stepping over `with` ends the loop even when `with` contains `what`: turning "a" into "aa"
    // in "ba" resumes at 3, not 1.
    for (std::size_t p = text.find(what); p != std::string::npos;
         p = text.find(what, p + with.size())) {
        text.replace(p, what.size(), with);
    }
}

std::string Quoted(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out.push_back('"');
    out.append(value);
    out.push_back('"');
    return out;
}

namespace {

bool IsDigitByte(char c) {
    return c >= '0' && c <= '9';
}

// Sign, digits, an optional fraction and exponent: what can only read as a number.
bool IsPlainNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t nDigits = 0;
    for (; i < text.size() && IsDigitByte(text[i]); ++i) ++nDigits;
    // Digits on both sides of the point share one count, so "5." and ".5" pass but "." does not.
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigitByte(text[i]); ++i) ++nDigits;
    if (nDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        std::size_t nExponent = 0;
        for (; i < text.size() && IsDigitByte(text[i]); ++i) ++nExponent;
        if (nExponent == 0)
            return false;
    }
    return i == text.size();
}

// Tests the shape only, not the calendar: "##" passes too. The size test keeps a lone "#" from
// counting as both ends.
bool IsDateLiteral(std::string_view text) {
    if (text.size() < 2 || text.front() != '#' || text.back() != '#')
        return false;
    for (char c : text.substr(1, text.size() - 2))
        if (!IsDigitByte(c) && c != '/')
            return false;
    return true;
}

}  // namespace

void OperandOf(std::string_view value, bool bBare, std::string& out) {
    // Cleared before `value` is read, so `value` must not be a view into `out`.
    out.clear();
    if (bBare) {
        // Only the bare form loses its blanks: " 12 " gives 12, while " ab " falls through and is
        // quoted with them.
        std::string_view trimmed = TrimBlanks(value);
        if (trimmed.empty() || IsPlainNumber(trimmed) || IsDateLiteral(trimmed)) {
            out.append(trimmed);
            return;
        }
    }
    if (value.find('"') != std::string_view::npos) {
        out.append(kUnquotable);
        return;
    }
    out.reserve(value.size() + 2);
    out.push_back('"');
    out.append(value);
    out.push_back('"');
}

std::string OperandOf(std::string_view value, bool bBare) {
    std::string out;
    OperandOf(value, bBare, out);
    return out;
}

void TrimBlanksInPlace(std::string& text) {
    std::string_view trimmed = TrimBlanks(text);
    if (trimmed.size() == text.size())
        return;
    std::size_t nFront = static_cast<std::size_t>(trimmed.data() - text.data());
    // The tail goes first, while nFront still counts from the old start: "  ab " is cut at 4, then
    // loses its first 2.
    text.erase(nFront + trimmed.size());
    text.erase(0, nFront);
}

std::string_view TrimBlanks(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

CRewriteText::CRewriteText(std::string text)
    : m_strText(std::move(text)), m_strMask(m_strText.size(), 'o') {}

CRewriteText::CRewriteText(std::string text, std::string mask)
    : m_strText(std::move(text)), m_strMask(std::move(mask)) {
    // Must follow the text's move, since it takes its length from there; the old content of `mask`
    // is overwritten.
    m_strMask.assign(m_strText.size(), 'o');
}

void CRewriteText::ReplaceAll(std::string_view what, std::string_view with, bool bReadable) {
    if (what.empty())
        return;
    const char chMark = bReadable ? 'o' : 'i';
    for (std::size_t p = m_strText.find(what); p != std::string::npos;
         p = m_strText.find(what, p)) {
        // One inserted byte spoils the match, but an 'x' mark does not. Moving on by one still
        // finds an overlapping match further right.
        if (std::memchr(m_strMask.data() + p, 'i', what.size()) != nullptr) {
            ++p;  // not wholly original
            continue;
        }
        // Replacing left of the search position may put a readable sign there, so NextReference
        // has to start from it.
        if (p < m_nSearchFrom)
            m_nSearchFrom = p;
        Splice(p, what.size(), with, chMark);
        p += with.size();
    }
}

void CRewriteText::Splice(std::size_t nAt, std::size_t nLength, std::string_view with,
                          char chMark) {
    // In place, text and marks alike: a condition holds a reference once or
    // twice, and its buffers have room for what a value adds.
    std::size_t nSize = m_strText.size();
    std::size_t nTail = nSize - nAt - nLength;
    // Growing comes before the tail moves and shrinking after it, so the tail always has room.
    // Putting 5 bytes over 3 at 2 in a text of 10 grows it to 12 and moves 5 bytes from 5 to 7.
    if (with.size() > nLength) {
        m_strText.resize(nSize + with.size() - nLength);
        m_strMask.resize(m_strText.size());
    }
    if (with.size() != nLength && nTail != 0) {
        std::memmove(m_strText.data() + nAt + with.size(), m_strText.data() + nAt + nLength, nTail);
        std::memmove(m_strMask.data() + nAt + with.size(), m_strMask.data() + nAt + nLength, nTail);
    }
    if (with.size() < nLength) {
        m_strText.resize(nSize - nLength + with.size());
        m_strMask.resize(m_strText.size());
    }
    if (!with.empty()) {
        std::memcpy(m_strText.data() + nAt, with.data(), with.size());
        std::memset(m_strMask.data() + nAt, chMark, with.size());
    }
}

std::size_t CRewriteText::FindOriginal(char ch, std::size_t nFrom) const {
    for (std::size_t n = nFrom; n < m_strText.size() && m_strMask[n] != 'i'; ++n)
        if (m_strText[n] == ch)
            return n;
    return std::string::npos;
}

std::size_t CRewriteText::OriginalEnd(std::size_t nFrom) const {
    // Gives nFrom itself when that byte is inserted, and the text's size when no inserted byte
    // follows.
    std::size_t n = nFrom;
    while (n < m_strText.size() && m_strMask[n] != 'i') ++n;
    return n;
}
