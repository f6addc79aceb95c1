#include "engine/Notation.h"

bool IsConditionOperator(char c) {
    switch (c) {
    case '=': case '>': case '<': case '+': case '-': case '%':
    case '&': case '|': case '*': case '/': case ')': case '!':
        return true;
    default:
        return false;
    }
}

std::string SlotKey(std::string_view strConcept, std::string_view strProperty) {
    std::string key;
    key.reserve(strConcept.size() + 1 + strProperty.size());
    key.append(strConcept);
    key.push_back('-');
    key.append(strProperty);
    return key;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    std::size_t p = text.find(what);
    if (p == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (; p != std::string::npos; p = text.find(what, from)) {
        out.append(text, from, p - from);
        out.append(with);
        from = p + what.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

void TrimBlanksInPlace(std::string& text) {
    std::string_view trimmed = TrimBlanks(text);
    if (trimmed.size() == text.size()) return;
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

CRewriteText::CRewriteText(std::string text) : m_strText(std::move(text)), m_strMask(m_strText.size(), 'o') {}

void CRewriteText::ReplaceAll(std::string_view what, std::string_view with, bool bReadable) {
    if (what.empty()) return;
    // Built in the scratch buffers and swapped in, so that a translation
    // reuses two buffers instead of allocating for every replacement.
    std::string& text = m_strScratchText;
    std::string& mask = m_strScratchMask;
    std::size_t from = 0;
    bool bAny = false;
    for (std::size_t p = m_strText.find(what); p != std::string::npos; p = m_strText.find(what, p + 1)) {
        bool bOriginal = true;
        for (std::size_t i = p; i < p + what.size() && bOriginal; ++i) bOriginal = m_strMask[i] != 'i';
        if (!bOriginal) continue;
        if (!bAny) {
            text.clear();
            mask.clear();
            bAny = true;
        }
        text.append(m_strText, from, p - from);
        mask.append(m_strMask, from, p - from);
        text.append(with);
        mask.append(with.size(), bReadable ? 'o' : 'i');
        from = p + what.size();
        p = from - 1;
    }
    if (!bAny) return;
    text.append(m_strText, from, std::string::npos);
    mask.append(m_strMask, from, std::string::npos);
    m_strText.swap(text);
    m_strMask.swap(mask);
}

std::size_t CRewriteText::FindOriginal(char ch, std::size_t nFrom) const {
    for (std::size_t n = nFrom; n < m_strText.size() && m_strMask[n] != 'i'; ++n)
        if (m_strText[n] == ch) return n;
    return std::string::npos;
}

std::size_t CRewriteText::OriginalEnd(std::size_t nFrom) const {
    std::size_t n = nFrom;
    while (n < m_strText.size() && m_strMask[n] != 'i') ++n;
    return n;
}
