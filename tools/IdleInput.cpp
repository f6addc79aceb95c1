#include "IdleInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

void CIdleInputBuffer::WhenQuiet(std::function<void()> task, int nQuietMs) {
    m_task = std::move(task);
    m_nQuietMs = nQuietMs;
}

CIdleInputBuffer::int_type CIdleInputBuffer::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (m_task) {
        pollfd fd{m_nFd, POLLIN, 0};
        int nReady = 0;
        do {
            nReady = ::poll(&fd, 1, m_nQuietMs);
        } while (nReady < 0 && errno == EINTR);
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
    if (nRead <= 0)
        return traits_type::eof();
    setg(m_buf.data(), m_buf.data(), m_buf.data() + nRead);
    return traits_type::to_int_type(*gptr());
}
