#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "KbSource.h"

// A fault in a source file: where it is and what is wrong.
struct CSourceError {
    std::string m_strFile;
    int m_nLine = 0;  // 1-based; 0 when the fault has no line
    std::string m_strMessage;
    int m_nColumn = 0;  // 1-based, in characters; 0 when not known

    // "file:line:column: message", or with a level "file:line:column: error: message"
    std::string Format(const char* pszLevel = nullptr) const;
};

// Reads the YAML source of a knowledge base or of a working-memory file.
// Every fault found is appended to listErrors (bad YAML, unknown key, wrong
// type, duplicate name); the result is only meant to be used when the list
// stays empty. strFile names the source in the errors.
bool ReadKbSource(const std::string& strText, const std::string& strFile, CKbSource& source,
                  std::vector<CSourceError>& listErrors);
bool ReadWmSource(const std::string& strText, const std::string& strFile, CWmSource& source,
                  std::vector<CSourceError>& listErrors);

// The largest source file read: the sample is a few hundred kilobytes.
inline constexpr std::size_t kMaxSourceBytes = std::size_t(64) << 20;

// The offset of the first byte of strText that is not part of well-formed UTF-8,
// npos when it all is.
std::size_t FirstNonUtf8Byte(const std::string& strText);

// Reads a whole regular file into strText; false (with an error) when it cannot, when it
// is not a regular file (a FIFO, a device) or when it is larger than kMaxSourceBytes.
bool ReadSourceFile(const std::string& strPath, std::string& strText,
                    std::vector<CSourceError>& listErrors);
