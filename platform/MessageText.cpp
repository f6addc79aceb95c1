/*
 * Keeps a message in UTF-8, converting Windows-1256 words on construction and converting back only
 * in GetCp1256.
 */
#include "platform/MessageText.h"

#include "platform/Text.h"

CMessageText::CMessageText(std::string_view strCp1256) : m_strUtf8(PlatformToUtf8(strCp1256)) {}

CMessageText CMessageText::FromUtf8(std::string_view strUtf8) {
    CMessageText text;
    text.m_strUtf8 = strUtf8;
    return text;
}

CMessageText& CMessageText::WithPath(std::string_view strPath) {
    std::size_t nAt = m_strUtf8.find("%1");
    if (nAt != std::string::npos) {
        // One replacement per call, so a "%1" inside the inserted path stays.
        m_strUtf8.replace(nAt, 2, strPath);
    }
    return *this;
}

std::string CMessageText::GetCp1256() const {
    return PlatformLiteral(m_strUtf8);
}
