/*
 * Opens, stores and empties a document whose objects live in one pool, and keeps the links between
 * the document and its views. Opening from a path reads the whole file into memory first, then
 * hands the bytes to the same routine that opens from memory, which empties the document and runs
 * the derived class's Serialize over a loading archive. Failures on either path end in Fail, which
 * records the kind and the message, tells the report port if there is one, and returns false.
 * Storing runs the same Serialize over an archive that writes.
 */
#include "kb/Document.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

#include "kb/Archive.h"
#include "kb/RegularFile.h"
#include "kb/ReportPort.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/View.h"

namespace {

// Groups system error numbers by the message the user will get. A directory counts as access
// denied, the same answer OnOpenDocument gives for a path that is not a regular file; a number not
// listed becomes Generic.
EOpenFailure FailureOfErrno(int nError) {
    switch (static_cast<std::errc>(nError)) {
        case std::errc::no_such_file_or_directory:
            return EOpenFailure::FileNotFound;
        case std::errc::not_a_directory:
        case std::errc::filename_too_long:
        case std::errc::too_many_symbolic_link_levels:
        case std::errc::invalid_argument:
            return EOpenFailure::BadPath;
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::is_a_directory:
        case std::errc::read_only_file_system:
            return EOpenFailure::AccessDenied;
        case std::errc::device_or_resource_busy:
        case std::errc::text_file_busy:
        case std::errc::resource_unavailable_try_again:
            return EOpenFailure::SharingViolation;
        case std::errc::too_many_files_open:
        case std::errc::too_many_files_open_in_system:
            return EOpenFailure::TooManyOpenFiles;
        case std::errc::io_error:
            return EOpenFailure::HardIo;
        default:
            return EOpenFailure::Generic;
    }
}

}  // namespace

CDocument::CDocument() {
    m_strOpenMessage.reserve(kMessageRoom);
}

// Views may outlive the document, so their back pointers are cleared here rather than left
// dangling.
CDocument::~CDocument() {
    for (CView* pView : m_listViews) pView->m_pDocument = nullptr;
}

// A view belongs to at most one document. Adding it again to the same one changes nothing, so the
// list holds no duplicates. The view must not be null.
void CDocument::AddView(CView* pView) {
    if (pView->m_pDocument == this)
        return;
    // Must come before the new link is set, because RemoveView on the old document nulls the
    // view's pointer.
    if (pView->m_pDocument != nullptr)
        pView->m_pDocument->RemoveView(pView);
    m_listViews.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_listViews.begin(), m_listViews.end(), pView);
    if (it == m_listViews.end())
        return;
    m_listViews.erase(it);
    pView->m_pDocument = nullptr;
}

// Destroys the pooled objects, so every pointer into the pool is invalid afterwards, including
// those held in a derived document's maps.
void CDocument::DeleteContents() {
    m_pool.Clear();
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    m_bModified = false;
    return true;
}

namespace {

constexpr const char* kBadFormatMessage = "Unexpected file format.";
constexpr const char* kReadFailedMessage = "Failed to open document.";

}  // namespace

std::string CDocument::MessageFor(EOpenFailure kind, const std::string& strPath) {
    const char* pszFormat = "";
    switch (kind) {
        case EOpenFailure::None:
            return {};
        case EOpenFailure::FileNotFound:
            pszFormat = "%1 was not found.";
            break;
        case EOpenFailure::BadPath:
            pszFormat = "%1 contains an invalid path.";
            break;
        case EOpenFailure::AccessDenied:
            pszFormat = "Access to %1 was denied.";
            break;
        case EOpenFailure::SharingViolation:
            pszFormat = "A sharing violation occurred while accessing %1.";
            break;
        case EOpenFailure::TooManyOpenFiles:
            pszFormat = "%1 could not be opened because there are too many open files.";
            break;
        case EOpenFailure::HardIo:
            pszFormat = "A hardware I/O error was reported while accessing %1.";
            break;
        case EOpenFailure::DiskFull:
            pszFormat = "%1 could not be written: the disk is full.";
            break;
        case EOpenFailure::Generic:
            pszFormat = "An unknown error occurred while accessing %1.";
            break;
        case EOpenFailure::BadFormat:
            return kBadFormatMessage;
        case EOpenFailure::ReadFailed:
            return kReadFailedMessage;
    }
    std::string strMessage = pszFormat;
    std::size_t nAt = strMessage.find("%1");
    // Replaces just the two characters of the placeholder, so FileNotFound with "a.KB" gives "a.KB
    // was not found." The search is not repeated, so a "%1" inside the path itself stays as it is.
    if (nAt != std::string::npos)
        strMessage.replace(nAt, 2, strPath);
    return strMessage;
}

// Returns false in every case, so a caller can record the failure and leave in one statement. Kind
// and message are set before the port is called; with no port they are simply kept.
bool CDocument::Fail(EOpenFailure kind, const std::string& strPath) {
    m_openFailure = kind;
    // Memory may be short here: the two fixed messages fit the room the constructor made,
    // and a message with the path that finds no room becomes the memory failure's.
    try {
        if (kind == EOpenFailure::BadFormat)
            m_strOpenMessage.assign(kBadFormatMessage);
        else if (kind == EOpenFailure::ReadFailed)
            m_strOpenMessage.assign(kReadFailedMessage);
        else
            m_strOpenMessage = MessageFor(kind, strPath);
    } catch (const std::bad_alloc&) {
        m_openFailure = EOpenFailure::ReadFailed;
        m_strOpenMessage.assign(kReadFailedMessage);
    }
    if (m_pReportPort != nullptr) {
        try {
            m_pReportPort->ReportFailure(m_strOpenMessage);
        } catch (const std::bad_alloc&) {
            // A report that cannot be shown is lost; the open still fails, with its kind
            // and message kept.
        }
    }
    return false;
}

bool CDocument::OnOpenDocument(const std::string& strPath) {
    // A system call taking a C string would stop at an embedded null character and open a
    // different, shorter path, so such a name is refused before the file system is touched.
    if (strPath.empty() || strPath.find('\0') != std::string::npos)
        return Fail(EOpenFailure::BadPath, strPath);
    std::vector<std::uint8_t> bytes;
    try {
        // The current contents are still untouched here: a file that cannot be read leaves the
        // document's objects in place, and they are dropped only once OpenFromBytes runs.
        const CFileRead read = ReadRegularFile(strPath, bytes, kMaxFileBytes);
        switch (read.kind) {
            case EFileRead::Ok:
                break;
            case EFileRead::NotRegular:
                // What a directory gets: the path names something that is not a document.
                return Fail(EOpenFailure::AccessDenied, strPath);
            case EFileRead::TooLarge:
                return Fail(EOpenFailure::ReadFailed, strPath);
            case EFileRead::Failed:
                return Fail(read.nErrno != 0 ? FailureOfErrno(read.nErrno) : EOpenFailure::Generic,
                            strPath);
        }
    } catch (const std::bad_alloc&) {
        return Fail(EOpenFailure::ReadFailed, strPath);
    } catch (const std::length_error&) {
        return Fail(EOpenFailure::ReadFailed, strPath);
    }
    return OpenFromBytes(bytes, strPath);
}

bool CDocument::OpenFromBytes(std::span<const std::uint8_t> bytes,
                              const std::string& strPathForMessages) {
    // Has to precede loading, since reading a map adds keys to what is already there and would mix
    // old entries with new.
    DeleteContents();
    m_bModified = false;
    m_openFailure = EOpenFailure::None;
    m_strOpenMessage.clear();
    // Zero bytes are a successful open of an empty document; Serialize is not run, as it would
    // fail on the first read.
    if (bytes.empty())
        return true;
    try {
        CArchive ar(bytes, m_pool);
        Serialize(ar);
        return true;
    } catch (const CArchiveException&) {
        // Objects made before the failure are already in the pool, and maps may point to them, so
        // both go through the virtual DeleteContents. Doing this before Fail also frees memory for
        // building the message.
        DeleteContents();
        return Fail(EOpenFailure::BadFormat, strPathForMessages);
    } catch (const std::bad_alloc&) {
        DeleteContents();
        return Fail(EOpenFailure::ReadFailed, strPathForMessages);
    } catch (const std::length_error&) {
        DeleteContents();
        return Fail(EOpenFailure::ReadFailed, strPathForMessages);
    }
}

// The archive's constructor picks the direction, so the fields are written in the order Serialize
// reads them. Exceptions are not caught here and reach the caller.
std::vector<std::uint8_t> CDocument::StoreToBytes() {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    Serialize(ar);
    return bytes;
}

CValueList* CDocument::MakeStoredList(const std::vector<std::string>& values) {
    return CValueList::Make(m_pool, values);
}

// The pool owns the returned value: callers must not delete it, and it lives no longer than the
// next DeleteContents.
CValue* CDocument::MakeStoredValue(std::string strValue) {
    CValue* pValue = m_pool.Make<CValue>();
    pValue->SetText(std::move(strValue));
    return pValue;
}
