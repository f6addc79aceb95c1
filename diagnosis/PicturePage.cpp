/*
 * Builds a page of img elements and puts it on disk. The folder from DocumentFolder becomes a base
 * address in ImageBaseUrl, PageHtml joins each picture name to that base, and WritePage stores the
 * text or hands back a message that WriteFailureMessage picks from the errno value. The functions
 * share no state.
 */
#include "diagnosis/PicturePage.h"

#include <cerrno>
#include <system_error>

#include "common/HtmlText.h"
#include "kb/Document.h"
#include "kb/OutputFile.h"

namespace PicturePage {

std::filesystem::path DocumentFolder(const CDocument& doc) {
    const std::filesystem::path path(doc.GetPathName());
    // The error_code overloads keep a failed lookup from throwing; the folder then comes back as
    // an empty path.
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
            // The percent sign itself must be encoded, or a file named "a%23.GIF" would be read as
            // "a#.GIF". One pass over the input means added escapes are not encoded again.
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
        // The base arrives already encoded, so only the name is encoded here; doing both would
        // turn a "%23" in the folder into "%2523".
        strHtml += EscapeHtml(std::string(strBaseUrl) + EncodeUrlPath(strName));
        strHtml += "\"></img>";
    }
    return strHtml;
}

bool WritePage(const std::filesystem::path& page, std::string_view strHtml,
               std::string& strMessage) {
    COutputFile output(page.string(), {});
    if (output.WriteWhole(strHtml)) {
        return true;
    }
    strMessage = WriteFailureMessage(page, output.GetErrno());
    return false;
}

std::string WriteFailureMessage(const std::filesystem::path& page, int nError) {
    // This first choice stands when the switch ends in default: 0 matches no case and stays
    // AccessDenied, and an errno not listed stays Generic.
    EOpenFailure nKind = nError == 0 ? EOpenFailure::AccessDenied : EOpenFailure::Generic;
    if (nError == EDQUOT) {
        nError = ENOSPC;  // a quota reached is a full disk to the user
    }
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
            nKind = EOpenFailure::HardIo;
            break;
        case std::errc::no_space_on_device:
            nKind = EOpenFailure::DiskFull;
            break;
        default:
            break;
    }
    return CDocument::MessageFor(nKind, page.string());
}

}  // namespace PicturePage
