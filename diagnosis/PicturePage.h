#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CDocument;

// The generated picture page "1.htm": one <img> element per picture, nothing
// else (no heading, no separators), written in UTF-8 beside the knowledge base.
namespace PicturePage {

// The page's file name in the knowledge base's folder.
inline constexpr const char* kPageName = "1.htm";

// The absolute folder of the document's file (UTF-8); the current directory
// when the path name has no folder part.
std::filesystem::path DocumentFolder(const CDocument& doc);

// A file-system path as the path part of a "file://" address: "%", "#" and "?"
// are percent-encoded, so that a picture named "a#1.GIF" is that file and not
// "a" with a fragment; every other byte (blanks, Arabic) stays as it is.
std::string EncodeUrlPath(std::string_view strPath);

// "file://" + the absolute folder + "/image/": the URL form of the pictures'
// folder on this platform, for instance "file:///home/u/kb/image/".
std::string ImageBaseUrl(const std::filesystem::path& folder);

// <img src="BASE+NAME"></img> for each name, in order: the name encoded as a URL
// path (EncodeUrlPath), then the whole address escaped. Base and names are UTF-8.
std::string PageHtml(std::string_view strBaseUrl, const std::vector<std::string>& listNames);

// Puts strHtml in place as the file, whole or not at all: a link there is
// replaced as a name, and a folder, FIFO or device there is refused without
// waiting on it. On failure returns false with the platform's file-error
// message naming the file (UTF-8) in strMessage; the old page stays as it was.
bool WritePage(const std::filesystem::path& page, std::string_view strHtml,
               std::string& strMessage);

// The platform's file-error message naming the file (UTF-8), for a write that
// failed with nError (0: the name holds something that is not a file).
std::string WriteFailureMessage(const std::filesystem::path& page, int nError);

}  // namespace PicturePage
