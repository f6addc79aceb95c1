#include "kb/Document.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "kb/Archive.h"
#include "kb/ReportPort.h"
#include "kb/View.h"

namespace {

EOpenFailure FailureOfErrno(int nError) {
    switch (nError) {
        case ENOENT: return EOpenFailure::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
        case EINVAL: return EOpenFailure::BadPath;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return EOpenFailure::AccessDenied;
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK: return EOpenFailure::SharingViolation;
        case EMFILE:
        case ENFILE: return EOpenFailure::TooManyOpenFiles;
        case EIO: return EOpenFailure::HardIo;
        default: return EOpenFailure::Generic;
    }
}

// Closes the descriptor however the open ends.
struct CFileDescriptor {
    int fd;
    ~CFileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

CDocument::~CDocument() {
    for (CView* pView : m_listViews)
        pView->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView) {
    if (pView->m_pDocument == this)
        return;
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

void CDocument::DeleteContents() {
    m_pool.Clear();
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    m_bModified = false;
    return true;
}

std::string CDocument::MessageFor(EOpenFailure kind, const std::string& strPath) {
    const char* pszFormat = "";
    switch (kind) {
        case EOpenFailure::None: return {};
        case EOpenFailure::FileNotFound: pszFormat = "%1 was not found."; break;
        case EOpenFailure::BadPath: pszFormat = "%1 contains an invalid path."; break;
        case EOpenFailure::AccessDenied: pszFormat = "Access to %1 was denied."; break;
        case EOpenFailure::SharingViolation:
            pszFormat = "A sharing violation occurred while accessing %1.";
            break;
        case EOpenFailure::TooManyOpenFiles:
            pszFormat = "%1 could not be opened because there are too many open files.";
            break;
        case EOpenFailure::HardIo:
            pszFormat = "A hardware I/O error was reported while accessing %1.";
            break;
        case EOpenFailure::Generic:
            pszFormat = "An unknown error occurred while accessing %1.";
            break;
        case EOpenFailure::BadFormat: return "Unexpected file format.";
        case EOpenFailure::ReadFailed: return "Failed to open document.";
    }
    std::string strMessage = pszFormat;
    std::size_t nAt = strMessage.find("%1");
    if (nAt != std::string::npos)
        strMessage.replace(nAt, 2, strPath);
    return strMessage;
}

bool CDocument::Fail(EOpenFailure kind, const std::string& strPath) {
    m_openFailure = kind;
    m_strOpenMessage = MessageFor(kind, strPath);
    if (m_pReportPort != nullptr)
        m_pReportPort->ReportFailure(m_strOpenMessage);
    return false;
}

bool CDocument::OnOpenDocument(const std::string& strPath) {
    if (strPath.empty() || strPath.find('\0') != std::string::npos)
        return Fail(EOpenFailure::BadPath, strPath);
    CFileDescriptor file{::open(strPath.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return Fail(FailureOfErrno(errno), strPath);
    // Other readers are welcome; a program that holds the file for writing is refused.
    // (Advisory only; file systems without locks are simply not asked.)
    if (::flock(file.fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return Fail(EOpenFailure::SharingViolation, strPath);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return Fail(FailureOfErrno(errno), strPath);
    if (S_ISDIR(info.st_mode))
        return Fail(EOpenFailure::AccessDenied, strPath);

    std::vector<std::uint8_t> bytes;
    try {
        // The whole file at once; keep reading past the size in case it grew.
        std::size_t nCapacity = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1;
        bytes.resize(nCapacity);
        std::size_t nHave = 0;
        for (;;) {
            if (nHave == bytes.size())
                bytes.resize(bytes.size() * 2);
            ssize_t nRead = ::read(file.fd, bytes.data() + nHave, bytes.size() - nHave);
            if (nRead < 0) {
                if (errno == EINTR)
                    continue;
                return Fail(FailureOfErrno(errno), strPath);
            }
            if (nRead == 0)
                break;
            nHave += static_cast<std::size_t>(nRead);
        }
        bytes.resize(nHave);
    } catch (const std::bad_alloc&) {
        return Fail(EOpenFailure::ReadFailed, strPath);
    }
    return OpenFromBytes(bytes, strPath);
}

bool CDocument::OpenFromBytes(std::span<const std::uint8_t> bytes,
                              const std::string& strPathForMessages) {
    DeleteContents();
    m_bModified = false;
    m_openFailure = EOpenFailure::None;
    m_strOpenMessage.clear();
    if (bytes.empty())
        return true;
    try {
        CArchive ar(bytes, m_pool);
        Serialize(ar);
        return true;
    } catch (const CArchiveException&) {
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

std::vector<std::uint8_t> CDocument::StoreToBytes() {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    Serialize(ar);
    return bytes;
}
