/*
 * Replaces a file in one step: the bytes go to a temporary file beside the target, which is
 * renamed over it at the end. The constructor only checks the path; then come Create, Write as
 * often as needed, and Commit. A failure or destruction before Commit removes the temporary file,
 * and so do SIGINT and SIGTERM through handlers installed by Create. Their state is global, so
 * only one output file can be pending in a process at a time.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace {

// The temporary file a signal must remove, as a plain buffer: the handler may only use
// what is safe inside a signal handler.
char g_szPending[4096];
volatile std::sig_atomic_t g_bPending = 0;
struct sigaction g_previousInt {};
struct sigaction g_previousTerm {};

// Raising the signal again under its default action ends the process as killed by that signal,
// which its parent can see.
extern "C" void RemovePendingAndEnd(int nSignal) {
    if (g_bPending != 0)
        ::unlink(g_szPending);
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

void InstallHandlers(const std::string& strTemporary) {
    // The name is in the buffer before the flag is set, and both precede the handlers, which could
    // otherwise unlink a half-copied name. The caller has checked that it fits with its final
    // zero.
    std::memcpy(g_szPending, strTemporary.c_str(), strTemporary.size() + 1);
    g_bPending = 1;
    struct sigaction action {};
    action.sa_handler = &RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &g_previousInt);
    ::sigaction(SIGTERM, &action, &g_previousTerm);
}

void RemoveHandlers() {
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    g_bPending = 0;
}

// Compares the files themselves, so two paths to one file count as the same; an error counts as
// different.
bool SameFile(const std::string& strA, const std::string& strB) {
    std::error_code ec;
    return std::filesystem::equivalent(strA, strB, ec) && !ec;
}

}  // namespace

COutputFile::COutputFile(const std::string& strPath, const std::vector<std::string>& listInputs)
    : m_strTarget(strPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(strPath, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            Refuse("exists and is not a regular file");
            return;
        }
        for (const std::string& strInput : listInputs)
            if (SameFile(strPath, strInput)) {
                Refuse("is the file being read (" + strInput + ")");
                return;
            }
        // Renaming over it would work in a folder we may write; a file we may not write
        // stays as it is, as it would without the temporary file.
        if (::access(strPath.c_str(), W_OK) != 0) {
            Refuse("is not writable");
            return;
        }
        // Renaming over a link would replace the link itself, so the file it leads to becomes the
        // target.
        if (fs::is_symlink(fs::symlink_status(strPath, ec))) {
            fs::path target = fs::canonical(strPath, ec);
            if (ec) {
                Refuse("is a link that cannot be followed");
                return;
            }
            m_strTarget = target.string();
        }
    } else if (fs::is_symlink(fs::symlink_status(strPath, ec))) {
        Refuse("is a link to nothing");
        return;
    }
}

COutputFile::~COutputFile() {
    RemoveTemporary();
}

void COutputFile::Refuse(const std::string& strWhy) {
    m_bRefused = true;
    m_strError = strWhy;
}

// strWhy is already a finished string, so the close and unlink in RemoveTemporary cannot change an
// errno text in it.
bool COutputFile::Fail(const std::string& strWhy) {
    m_strError = strWhy;
    RemoveTemporary();
    return false;
}

void COutputFile::RemoveTemporary() {
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
    if (!m_strTemporary.empty()) {
        ::unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
        RemoveHandlers();
    }
}

bool COutputFile::Create() {
    if (m_bRefused || m_nFd >= 0 || !m_strTemporary.empty())
        return false;
    namespace fs = std::filesystem;
    const fs::path target(m_strTarget);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary file shares the target's folder, since rename cannot cross file systems:
    // "out/kb.yaml" gives "out/.kb.yaml.XXXXXX".
    std::string strTemplate = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    if (strTemplate.size() >= sizeof g_szPending)
        return Fail("path too long");

    // The handlers are in place before the file exists, and the name is made in their
    // buffer, so that no signal can come between the file and its name there.
    InstallHandlers(strTemplate);
    m_nFd = ::mkstemp(g_szPending);
    if (m_nFd < 0) {
        // Saved first, as restoring the handlers may change errno.
        const int nError = errno;
        RemoveHandlers();
        return Fail(std::strerror(nError));
    }
    m_strTemporary = g_szPending;

    // The mode a plain new file would get, or the replaced file's own.
    mode_t nMode = 0;
    struct stat info {};
    if (::stat(m_strTarget.c_str(), &info) == 0) {
        nMode = info.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644.
        const mode_t nMask = ::umask(0);
        ::umask(nMask);
        nMode = 0666 & ~nMask;
    }
    if (::fchmod(m_nFd, nMode) != 0)
        return Fail(std::strerror(errno));
    return true;
}

bool COutputFile::Write(std::span<const std::uint8_t> bytes) {
    if (m_nFd < 0)
        return false;

    // write may take fewer bytes than asked: after 4096 of 10000 the next call starts at 4096 with
    // 5904 left.
    std::size_t nDone = 0;
    while (nDone < bytes.size()) {
        ssize_t nWritten = ::write(m_nFd, bytes.data() + nDone, bytes.size() - nDone);
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            return Fail(std::strerror(errno));
        }
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool COutputFile::Commit() {
    if (m_nFd < 0)
        return false;
    // Synced before the rename, so that the new name does not reach the disk ahead of its data.
    const bool bSynced = ::fsync(m_nFd) == 0;
    const int nSyncError = errno;
    const bool bClosed = ::close(m_nFd) == 0;
    // Cleared even after a failed close, so that Fail does not close the same number again.
    m_nFd = -1;
    if (!bSynced || !bClosed)
        return Fail(std::strerror(bSynced ? errno : nSyncError));
    if (::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        return Fail(std::strerror(errno));
    // Leaves the destructor nothing to remove. A signal arriving between the rename and
    // RemoveHandlers unlinks a name that is already gone, and the target stays.
    m_strTemporary.clear();
    RemoveHandlers();
    return true;
}
