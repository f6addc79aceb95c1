#include "engine/Notation.h"

std::string SlotKey(std::string_view strConcept, std::string_view strProperty) {
    std::string key(strConcept.size() + 1 + strProperty.size(), '-');
    strConcept.copy(key.data(), strConcept.size());
    strProperty.copy(key.data() + strConcept.size() + 1, strProperty.size());
    return key;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty())
        return;
    for (std::size_t p = text.find(what); p != std::string::npos;
         p = text.find(what, p + with.size())) {
        text.replace(p, what.size(), with);
    }
}

void TrimBlanksInPlace(std::string& text) {
    std::string_view trimmed = TrimBlanks(text);
    if (trimmed.size() == text.size())
        return;
    std::size_t nFront = static_cast<std::size_t>(trimmed.data() - text.data());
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
    m_strMask.assign(m_strText.size(), 'o');
}

void CRewriteText::ReplaceAll(std::string_view what, std::string_view with, bool bReadable) {
    if (what.empty())
        return;
    // In place: a condition holds a reference once or twice, and replacing
    // there needs no new buffer.
    for (std::size_t p = m_strText.find(what); p != std::string::npos;
         p = m_strText.find(what, p)) {
        bool bOriginal = true;
        for (std::size_t i = p; i < p + what.size() && bOriginal; ++i)
            bOriginal = m_strMask[i] != 'i';
        if (!bOriginal) {
            ++p;
            continue;
        }
        if (p < m_nSearchFrom)
            m_nSearchFrom = p;
        m_strText.replace(p, what.size(), with);
        m_strMask.replace(p, what.size(), with.size(), bReadable ? 'o' : 'i');
        p += with.size();
    }
}

std::size_t CRewriteText::FindOriginal(char ch, std::size_t nFrom) const {
    for (std::size_t n = nFrom; n < m_strText.size() && m_strMask[n] != 'i'; ++n)
        if (m_strText[n] == ch)
            return n;
    return std::string::npos;
}

std::size_t CRewriteText::OriginalEnd(std::size_t nFrom) const {
    std::size_t n = nFrom;
    while (n < m_strText.size() && m_strMask[n] != 'i') ++n;
    return n;
}
