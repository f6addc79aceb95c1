#include "kb/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Closes the descriptor however the read ends.
struct CDescriptor {
    int nFd;
    ~CDescriptor() {
        if (nFd >= 0)
            ::close(nFd);
    }
};

}  // namespace

CFileRead ReadRegularFile(const std::string& strPath, std::vector<std::uint8_t>& bytes,
                          std::size_t nMaxBytes) {
    bytes.clear();
    // Checked before the open as well as after it: opening some devices already does
    // something (a tape rewinds, a terminal becomes the controlling one).
    struct stat info {};
    if (::stat(strPath.c_str(), &info) != 0)
        return {EFileRead::Failed, errno};
    if (!S_ISREG(info.st_mode))
        return {EFileRead::NotRegular, 0};

    // Non-blocking, so that a file swapped for a FIFO after the check cannot hold the open.
    CDescriptor file{::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.nFd < 0)
        return {EFileRead::Failed, errno};
    if (::fstat(file.nFd, &info) != 0)
        return {EFileRead::Failed, errno};
    if (!S_ISREG(info.st_mode))
        return {EFileRead::NotRegular, 0};
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > nMaxBytes)
        return {EFileRead::TooLarge, 0};

    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t nHave = 0;
    while (nHave < bytes.size()) {
        ssize_t nRead = ::read(file.nFd, bytes.data() + nHave, bytes.size() - nHave);
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            const int nError = errno;
            bytes.clear();
            return {EFileRead::Failed, nError};
        }
        if (nRead == 0)
            break;  // the file shrank since it was measured
        nHave += static_cast<std::size_t>(nRead);
    }
    bytes.resize(nHave);
    return {};
}
