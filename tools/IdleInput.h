#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <streambuf>

// Standard input as a stream buffer that can do one piece of work while the
// driver is quiet: when the buffer runs dry and nothing arrives for a short
// while, the task runs before the read waits. A web server's session thus
// loads its PDF writer while the grower reads the first screen, not while the
// grower waits for a programme. Input that is already there (a script file,
// a pipe with the next command) is read at once and the task keeps waiting.
class CIdleInputBuffer : public std::streambuf {
  public:
    explicit CIdleInputBuffer(int nFd) : m_nFd(nFd) {}

    // Runs task once, the first time the input has been quiet for nQuietMs,
    // and not before nNotBeforeMs from now: a driver that starts many
    // sessions at once spreads their tasks over time.
    void WhenQuiet(std::function<void()> task, int nQuietMs, int nNotBeforeMs = 0);

  protected:
    int_type underflow() override;

  private:
    int m_nFd;
    std::function<void()> m_task;
    int m_nQuietMs = 0;
    std::chrono::steady_clock::time_point m_notBefore;
    std::array<char, 64 * 1024> m_buf{};
};
