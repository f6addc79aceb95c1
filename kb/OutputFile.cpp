#include "kb/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file a signal must remove, as a plain buffer: the handler may only use
// what is safe inside a signal handler.
char g_szPending[4096];
volatile sig_atomic_t g_bPending = 0;
struct sigaction g_previous[std::size(kSignals)] {};

extern "C" void RemovePendingAndEnd(int nSignal) {
    if (g_bPending != 0)
        ::unlink(g_szPending);
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

// The three signals held back while the temporary file and its record come and go
// together, so that a signal never finds one without the other.
class CSignalsHeld {
  public:
    CSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int nSignal : kSignals) sigaddset(&held, nSignal);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    ~CSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    CSignalsHeld(const CSignalsHeld&) = delete;
    CSignalsHeld& operator=(const CSignalsHeld&) = delete;

  private:
    sigset_t m_previous;
};

void InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = &RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal the process ignores stays ignored (nohup): it would not have ended it.
        ::sigaction(kSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

void RemoveHandlers() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool SameFile(const std::string& strA, const std::string& strB) {
    std::error_code ec;
    return std::filesystem::equivalent(strA, strB, ec) && !ec;
}

// A hidden name beside the target, unlikely to be taken; O_EXCL decides.
std::string TemporaryName(const std::filesystem::path& target) {
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<std::uint64_t>(::getpid())};
    std::string strBase = target.filename().string();
    // Room for the suffix within the longest name a folder takes.
    if (strBase.size() > 200)
        strBase.resize(200);
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof szSuffix, ".%016llx",
                  static_cast<unsigned long long>(random()));
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    return (folder / ("." + strBase + szSuffix)).string();
}

void SyncFolder(const std::string& strTarget) {
    const std::filesystem::path target(strTarget);
    const std::string strFolder = target.has_parent_path() ? target.parent_path().string() : ".";
    const int nFd = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd >= 0) {
        ::fsync(nFd);  // the rename is done; a folder that cannot be synced changes nothing
        ::close(nFd);
    }
}

}  // namespace

COutputFile::COutputFile(const std::string& strPath, const std::vector<std::string>& listInputs)
    : m_strTarget(strPath) {
    if (strPath.empty() || strPath.find('\0') != std::string::npos) {
        Refuse("is not a file name");
        return;
    }
    struct stat info {};
    if (::lstat(strPath.c_str(), &info) != 0)
        return;  // a new file; the folder decides when the file is made
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        Refuse("exists and is not a regular file");
        return;
    }
    for (const std::string& strInput : listInputs)
        if (SameFile(strPath, strInput)) {
            Refuse("is the file being read (" + strInput + ")");
            return;
        }
    // Renaming over it would work in a folder we may write; a file that may not be written
    // stays as it is, as it would without the temporary file.
    if (S_ISREG(info.st_mode) &&
        ((info.st_mode & 0222) == 0 || ::access(strPath.c_str(), W_OK) != 0)) {
        Refuse("is not writable");
        return;
    }
}

COutputFile::~COutputFile() {
    RemoveTemporary();
}

std::string COutputFile::DescribeErrno(int nError) {
    if (nError == ENOSPC || nError == EDQUOT)
        return "the disk is full";
    return std::strerror(nError);
}

void COutputFile::Refuse(const std::string& strWhy) {
    m_bRefused = true;
    m_strError = strWhy;
}

bool COutputFile::Fail(int nError) {
    m_nErrno = nError;
    m_strError = DescribeErrno(nError);
    RemoveTemporary();
    return false;
}

void COutputFile::RemoveTemporary() {
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
    if (!m_strTemporary.empty()) {
        CSignalsHeld held;
        ::unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
        g_bPending = 0;
        RemoveHandlers();
    }
}

bool COutputFile::Create() {
    if (m_bRefused || m_nFd >= 0 || !m_strTemporary.empty())
        return false;
    if (g_bPending != 0)
        return Fail(EBUSY);  // another output of this process is being written

    // The mode a plain new file would get, or the replaced file's own.
    mode_t nMode = 0;
    struct stat info {};
    if (::lstat(m_strTarget.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        nMode = info.st_mode & 07777;
    } else {
        const mode_t nMask = ::umask(0);
        ::umask(nMask);
        nMode = 0666 & ~nMask;
    }

    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::string strTemporary = TemporaryName(m_strTarget);
        if (strTemporary.size() >= sizeof g_szPending)
            return Fail(ENAMETOOLONG);
        // The file and its record for the signal handler come into being together.
        CSignalsHeld held;
        const int nFd = ::open(strTemporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                               0600);
        if (nFd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(errno);
        }
        std::memcpy(g_szPending, strTemporary.c_str(), strTemporary.size() + 1);
        g_bPending = 1;
        InstallHandlers();
        m_nFd = nFd;
        m_strTemporary = strTemporary;
        break;
    }
    if (m_nFd < 0)
        return Fail(EEXIST);
    if (::fchmod(m_nFd, nMode) != 0)
        return Fail(errno);
    return true;
}

bool COutputFile::Write(std::span<const std::uint8_t> bytes) {
    if (m_nFd < 0)
        return false;

    std::size_t nDone = 0;
    while (nDone < bytes.size()) {
        ssize_t nWritten = ::write(m_nFd, bytes.data() + nDone, bytes.size() - nDone);
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool COutputFile::Commit() {
    if (m_nFd < 0)
        return false;
    // A full disk may show only here, when the file system allocates what was written.
    const bool bSynced = ::fsync(m_nFd) == 0;
    const int nSyncError = errno;
    const bool bClosed = ::close(m_nFd) == 0;
    const int nCloseError = errno;
    m_nFd = -1;
    if (!bSynced || !bClosed)
        return Fail(bSynced ? nCloseError : nSyncError);
    if (::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        return Fail(errno);
    {
        CSignalsHeld held;
        m_strTemporary.clear();
        g_bPending = 0;
        RemoveHandlers();
    }
    SyncFolder(m_strTarget);
    return true;
}
