// fulbex-kb session as a program drives it: one line out before each command
// in, flushed, and the exit statuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "KbFixture.h"

// POSIX leaves it to the program to declare this; it is passed on so that the child gets the
// test's environment.
extern char** environ;

namespace {

using Json = nlohmann::json;

// fulbex-kb session running in a directory, talked to through two pipes.
class CSessionProcess {
  public:
    // Starts the tool with its standard input and output on pipes. When a pipe or the spawn fails,
    // m_pid stays or becomes -1 and Started() tells the caller.
    CSessionProcess(const std::filesystem::path& dir, std::vector<std::string> args) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in the order they are added, so the pipe ends are copied to
        // 0 and 1 before the originals are closed.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep in[1]: holding the write end of its own input, it would never
        // see the end of that input.
        for (int fd : {in[0], in[1], out[0], out[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        // Takes effect before the program is started, so a relative FULBEX_KB_TOOL would be looked
        // up from dir.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        args.insert(args.begin(), {FULBEX_KB_TOOL, "session"});
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so they are taken only after the insert,
        // which may move those strings.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, FULBEX_KB_TOOL, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up the child's ends; with out[1] still open here, ReadLine would not
        // see the end of the output.
        close(in[0]);
        close(out[1]);
        m_nIn = in[1];
        m_nOut = out[0];
    }
    // The input is closed first so that a child waiting for commands can finish; Wait then has no
    // time limit.
    ~CSessionProcess() {
        CloseInput();
        if (m_nOut >= 0)
            close(m_nOut);
        if (m_pid > 0)
            Wait();
    }

    // A program that has already ended (a refused option, a missing knowledge
    // base) may have closed its input: that write fails with EPIPE, not a signal.
    void Send(const std::string& strLine) {
        std::signal(SIGPIPE, SIG_IGN);
        const std::string strText = strLine + "\n";
        const ssize_t nWritten = write(m_nIn, strText.data(), strText.size());
        if (nWritten < 0 && errno == EPIPE)
            return;
        ASSERT_EQ(nWritten, static_cast<ssize_t>(strText.size()));
    }
    void CloseInput() {
        if (m_nIn >= 0)
            close(m_nIn);
        m_nIn = -1;
    }
    // The next line, or empty when none came within ten seconds (the line was
    // not flushed, or the program ended).
    std::string ReadLine() {
        // One read may bring part of a line or several lines, so the rest stays in m_strBuffer for
        // the next call. The ten seconds apply to each poll, and a last line without a newline is
        // not returned.
        for (;;) {
            const std::size_t nEnd = m_strBuffer.find('\n');
            if (nEnd != std::string::npos) {
                std::string strLine = m_strBuffer.substr(0, nEnd);
                m_strBuffer.erase(0, nEnd + 1);
                return strLine;
            }
            pollfd fd{m_nOut, POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0)
                return {};
            char buffer[4096];
            const ssize_t n = read(m_nOut, buffer, sizeof buffer);
            if (n <= 0)
                return {};
            m_strBuffer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int Wait() {
        int nRaw = 0;
        waitpid(m_pid, &nRaw, 0);
        // Keeps the destructor from waiting a second time for a child already collected.
        m_pid = -1;
        // -1 stands for an end by signal, which has no exit status.
        return WIFEXITED(nRaw) ? WEXITSTATUS(nRaw) : -1;
    }
    bool Started() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
    int m_nIn = -1;
    int m_nOut = -1;
    std::string m_strBuffer;
};

class SessionProgramTest : public ::testing::Test {
  protected:
    SessionProgramTest() {
        Fixture::CKbBuilder kb;
        kb.Property(kb.Concept("plant", Fixture::Cp1256Of("النبات")), "age", "integer");
        m_dir.Write("Fulbex.KB", kb.GetBytes());
        m_dir.Write("Fulbex_WM.KB", {});
    }

    // The whole input at once; the exit status and every output line.
    int RunScript(const std::string& strInput, std::vector<Json>& lines,
                  std::vector<std::string> args = {}) {
        // Send adds the last newline, so an empty script still sends one blank line. Reading stops
        // at the first empty result, which may also be a timeout.
        CSessionProcess session(m_dir.Path(), std::move(args));
        EXPECT_TRUE(session.Started());
        session.Send(strInput);
        session.CloseInput();
        for (std::string strLine = session.ReadLine(); !strLine.empty();
             strLine = session.ReadLine())
            lines.push_back(Json::parse(strLine));
        return session.Wait();
    }

    Fixture::CTempDir m_dir;
};

// Each reply is awaited before the next command goes out, so a line left unflushed shows up as an
// empty read. Click 1120 yields a null dialog, and the program ends with 0.
TEST_F(SessionProgramTest, EachStateLineArrivesBeforeTheNextCommandIsSent) {
    CSessionProcess session(m_dir.Path(), {"--today", "18/12/2026"});
    ASSERT_TRUE(session.Started());
    std::string strLine = session.ReadLine();
    ASSERT_FALSE(strLine.empty()) << "no first line before any input";
    EXPECT_EQ(Json::parse(strLine)["dialog"], 162);
    session.Send("[\"click\", 1113]");
    strLine = session.ReadLine();
    ASSERT_FALSE(strLine.empty());
    EXPECT_EQ(Json::parse(strLine)["dialog"], 163);
    session.Send("[\"escape\"]");
    EXPECT_EQ(Json::parse(session.ReadLine())["dialog"], 162);
    session.Send("[\"click\", 1120]");
    EXPECT_EQ(Json::parse(session.ReadLine())["dialog"], nullptr);
    session.CloseInput();
    EXPECT_EQ(session.Wait(), 0);
}

TEST_F(SessionProgramTest, ExitStatuses) {
    std::vector<Json> lines;
    EXPECT_EQ(RunScript("[\"click\", 1120]", lines), 0);
    lines.clear();
    // A refused command gives status 1 although the session goes on: three lines come out, one at
    // the start and one for each click.
    EXPECT_EQ(RunScript("[\"click\", 99]\n[\"click\", 1120]", lines), 1);
    EXPECT_EQ(lines.size(), 3u);
    lines.clear();
    // The file stays removed for the last run too, where 31 February still gives 64 and no output:
    // the option is refused before the missing knowledge base matters.
    std::filesystem::remove(m_dir.Path() / "Fulbex.KB");
    EXPECT_EQ(RunScript("", lines), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]["events"][0].contains("message"));
    lines.clear();
    EXPECT_EQ(RunScript("", lines, {"--today", "31/2/2026"}), 64);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
