/*
 * Builds the picture page and writes it to disk. DocumentFolder gives the place, ImageBaseUrl
 * turns it into the pictures' address, PageHtml forms the markup and WritePage stores it. When
 * writing fails, its error number goes on to WriteFailureMessage for the text shown to the user.
 * The functions share no state, so the caller carries each result to the next.
 */
#include "diagnosis/PicturePage.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "common/HtmlText.h"
#include "kb/Document.h"

namespace PicturePage {

std::filesystem::path DocumentFolder(const CDocument& doc) {
    const std::filesystem::path path(doc.GetPathName());
    // With an error_code these calls do not throw; on failure they return an empty path.
    std::error_code error;
    std::filesystem::path folder = path.has_parent_path()
                                       ? std::filesystem::absolute(path.parent_path(), error)
                                       : std::filesystem::current_path(error);
    return folder.lexically_normal();
}

std::string EncodeUrlPath(std::string_view strPath) {
    std::string strOut;
    strOut.reserve(strPath.size());
    for (char c : strPath) {
        switch (c) {
            // The percent sign is encoded too, or a file named "a%23.GIF" would be read as
            // "a#.GIF"; it becomes "a%2523.GIF". Each input byte is handled once, so added percent
            // signs are not encoded again.
            case '%':
                strOut += "%25";
                break;
            case '#':
                strOut += "%23";
                break;
            case '?':
                strOut += "%3F";
                break;
            default:
                strOut += c;
        }
    }
    return strOut;
}

std::string ImageBaseUrl(const std::filesystem::path& folder) {
    std::string strFolder = folder.generic_string();
    // The root folder already ends in "/".
    while (!strFolder.empty() && strFolder.back() == '/') {
        strFolder.pop_back();
    }
    return "file://" + EncodeUrlPath(strFolder) + "/image/";
}

std::string PageHtml(std::string_view strBaseUrl, const std::vector<std::string>& listNames) {
    std::string strHtml;
    for (const std::string& strName : listNames) {
        strHtml += "<img src=\"";
        // Encoding comes before escaping because a browser undoes them in the reverse order: first
        // the HTML attribute, then the address.
        strHtml += EscapeHtml(std::string(strBaseUrl) + EncodeUrlPath(strName));
        strHtml += "\"></img>";
    }
    return strHtml;
}

bool WritePage(const std::filesystem::path& page, std::string_view strHtml, int& nError) {
    struct CClose {
        void operator()(std::FILE* pFile) const { std::fclose(pFile); }
    };
    nError = 0;
    errno = 0;
    std::unique_ptr<std::FILE, CClose> pFile(std::fopen(page.c_str(), "wb"));
    if (!pFile) {
        nError = errno;
        return false;
    }
    errno = 0;
    const bool bWritten =
        std::fwrite(strHtml.data(), 1, strHtml.size(), pFile.get()) == strHtml.size();
    // Saved at once, because closing the file can change errno.
    const int nWriteError = errno;
    errno = 0;
    // Buffered bytes may reach the disk only now, so a full disk can show up here first. Releasing
    // the pointer beforehand keeps the deleter from closing the file a second time.
    const bool bClosed = std::fclose(pFile.release()) == 0;
    if (!bWritten || !bClosed) {
        nError = !bWritten ? nWriteError : errno;
        return false;
    }
    return true;
}

std::string WriteFailureMessage(const std::filesystem::path& page, int nError) {
    EOpenFailure nKind = EOpenFailure::Generic;
    // The std::errc values equal the errno constants, so the number can be cast directly. Zero and
    // numbers not listed keep the generic message.
    switch (static_cast<std::errc>(nError)) {
        case std::errc::no_such_file_or_directory:
        case std::errc::not_a_directory:
        case std::errc::filename_too_long:
        case std::errc::too_many_symbolic_link_levels:
            nKind = EOpenFailure::BadPath;
            break;
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::is_a_directory:
        case std::errc::read_only_file_system:
            nKind = EOpenFailure::AccessDenied;
            break;
        case std::errc::device_or_resource_busy:
        case std::errc::text_file_busy:
            nKind = EOpenFailure::SharingViolation;
            break;
        case std::errc::too_many_files_open:
        case std::errc::too_many_files_open_in_system:
            nKind = EOpenFailure::TooManyOpenFiles;
            break;
        case std::errc::io_error:
        case std::errc::no_space_on_device:
            nKind = EOpenFailure::HardIo;
            break;
        default:
            break;
    }
    return CDocument::MessageFor(nKind, page.string());
}

}  // namespace PicturePage
