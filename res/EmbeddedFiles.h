#pragma once

#include <span>
#include <string_view>

// One file of res/, embedded at build time. pBegin..pEnd are its bytes (a 0
// byte follows them); strName is its path under res/ ("dialogs/X.dlg").
struct CEmbeddedFile {
    const char* strName;
    const char* pBegin;
    const char* pEnd;

    std::string_view Name() const { return strName; }
    std::string_view Data() const { return {pBegin, static_cast<std::size_t>(pEnd - pBegin)}; }
};

// Every embedded file, sorted by name.
std::span<const CEmbeddedFile> GetEmbeddedFiles();
