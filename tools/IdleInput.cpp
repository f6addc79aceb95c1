/*
 * Refills a stream buffer from a file descriptor, using a quiet spell in the input to run one
 * pending task before the blocking read.
 */
#include "IdleInput.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// A second call replaces a task still waiting.
void CIdleInputBuffer::WhenQuiet(std::function<void()> task, int nQuietMs, int nNotBeforeMs) {
    m_task = std::move(task);
    m_nQuietMs = nQuietMs;
    m_notBefore = std::chrono::steady_clock::now() + std::chrono::milliseconds(nNotBeforeMs);
}

CIdleInputBuffer::int_type CIdleInputBuffer::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (m_task) {
        const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                               m_notBefore - std::chrono::steady_clock::now())
                               .count();
        // The longer wait wins: with 200 ms of quiet and 1500 ms left it waits 1500; once the time
        // has passed, nLeft is negative and 200 applies.
        const int nWaitMs = static_cast<int>(std::max<long long>(m_nQuietMs, nLeft));
        pollfd fd{m_nFd, POLLIN, 0};
        int nReady = 0;
        do {
            nReady = ::poll(&fd, 1, nWaitMs);
        } while (nReady < 0 && errno == EINTR);
        // Zero means the poll timed out. Any other result leaves the task for a later refill.
        if (nReady == 0) {
            // Taken out first: the task runs once even if it throws.
            auto task = std::move(m_task);
            m_task = nullptr;
            task();
        }
    }
    ssize_t nRead = 0;
    do {
        nRead = ::read(m_nFd, m_buf.data(), m_buf.size());
    } while (nRead < 0 && errno == EINTR);
    // End of input and a read error both end the stream.
    if (nRead <= 0)
        return traits_type::eof();
    setg(m_buf.data(), m_buf.data(), m_buf.data() + nRead);
    return traits_type::to_int_type(*gptr());
}
