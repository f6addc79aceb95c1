#pragma once

#include <string>
#include <string_view>

// The text of a message box, held in Unicode (UTF-8). The system's own words
// are Windows-1256 like every text of the screens, but a message may name a
// file, and a file-system path is the file system's bytes (UTF-8): a folder
// called "björn" holds a letter the code page lacks. So the words are brought
// to Unicode and the path is put in as it is, never through the code page.
//
//   ShowMessageBox(CMessageText(strCp1256Words).WithPath(strPath));
class CMessageText {
  public:
    CMessageText() = default;
    // The system's words (Windows-1256); "%1" marks where WithPath puts a path.
    explicit CMessageText(std::string_view strCp1256);
    // A text already in Unicode, such as a document's report of a failed open.
    static CMessageText FromUtf8(std::string_view strUtf8);

    // Puts strPath (UTF-8) in place of the first "%1"; a text without one
    // stays as it is.
    CMessageText& WithPath(std::string_view strPath);

    const std::string& GetUtf8() const { return m_strUtf8; }
    // The text in Windows-1256; a character the code page lacks becomes '?'.
    std::string GetCp1256() const;

    bool operator==(const CMessageText&) const = default;

  private:
    std::string m_strUtf8;
};
