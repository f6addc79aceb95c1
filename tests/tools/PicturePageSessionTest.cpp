// The picture page "1.htm" in whole sessions of the sample: whatever stands under that
// name, the session neither hangs nor writes anything but the page's own name, and two
// sessions in one folder each show the page they made.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KbFixture.h"

namespace fs = std::filesystem;
using Fixture::CTempDir;
using Fixture::ReadFile;

namespace {

// The sample's session up to the rust's picture button: the rust and the powdery mildew are
// expected, and the rust is selected.
std::vector<std::string> UpToThePictures(const char* pszPest) {
    return {R"(["click", 1117])",
            R"(["type", 1161, "20/10/2026"])",
            R"(["enter"])",
            R"(["select", 1084, "الأوراق"])",
            R"(["select", 1086, "البقع على الأوراق"])",
            R"(["dblclk", 1087, "بثرات صغيرة بنية محمرة"])",
            R"(["select", 1084, "الطقس"])",
            R"(["dblclk", 1087, "نهار جاف وليل بارد"])",
            std::string(R"(["select", 1085, ")") + pszPest + "\"]",
            R"(["click", 1158])"};
}

constexpr const char* kRust = "الصدأ";
constexpr const char* kMildew = "البياض الدقيقي";

// One fulbex-kb session in a folder, fed a line at a time; every read waits at most 20 s,
// so a session that hangs fails the test instead of holding it.
class CSession {
  public:
    explicit CSession(const fs::path& folder) {
        int toChild[2], fromChild[2];
        // Close-on-exec, so that a second session does not hold the first one's input open.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            ::execl(FULBEX_KB_TOOL, FULBEX_KB_TOOL, "session", "--today", "18/12/2026",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_nIn = toChild[1];
        m_nOut = fromChild[0];
    }
    ~CSession() {
        if (m_nIn >= 0)
            ::close(m_nIn);
        if (m_pid > 0 && Wait() < 0)
            ::kill(m_pid, SIGKILL);
        if (m_nOut >= 0)
            ::close(m_nOut);
    }

    // Sends a command and gives the state line the session writes after it.
    std::string Command(const std::string& strCommand) {
        const std::string strLine = strCommand + "\n";
        if (::write(m_nIn, strLine.data(), strLine.size()) != static_cast<ssize_t>(strLine.size()))
            return "<not sent>";
        return ReadLine();
    }
    std::string ReadLine() {
        std::string strLine;
        char c = 0;
        while (true) {
            pollfd ready{m_nOut, POLLIN, 0};
            if (::poll(&ready, 1, 20000) != 1 || ::read(m_nOut, &c, 1) != 1)
                return strLine + "<no line: the session hangs or ended>";
            if (c == '\n')
                return strLine;
            strLine += c;
        }
    }
    // Ends the input and gives the exit status (-1 for a session that does not end).
    int Finish() {
        ::close(m_nIn);
        m_nIn = -1;
        while (!ReadLine().ends_with("ended>")) {
        }
        return Wait();
    }

  private:
    int Wait() {
        for (int n = 0; n < 200; ++n) {
            int nStatus = 0;
            const pid_t done = ::waitpid(m_pid, &nStatus, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
            }
            ::usleep(100000);
        }
        return -1;
    }

    pid_t m_pid = -1;
    int m_nIn = -1;
    int m_nOut = -1;
};

fs::path RunFolder(const CTempDir& dir, const std::string& strName) {
    const fs::path run = dir.Path() / strName;
    fs::copy(FULBEX_RUN_DIR, run, fs::copy_options::recursive);
    fs::remove(run / "1.htm");
    return run;
}

// The state line after the picture button (the picture dialog's, or the screen's with
// the message).
std::string PressPictures(CSession& session, const char* pszPest) {
    std::string strState = session.ReadLine();  // the main screen
    for (const std::string& strCommand : UpToThePictures(pszPest))
        strState = session.Command(strCommand);
    return strState;
}

}  // namespace

// A link named "1.htm" is replaced by the page and what it pointed to stays; a FIFO there
// is refused with the file-error message at once.
TEST(PicturePageSession, ALinkOrAFifoThereChangesNothingElseAndHoldsNothing) {
    CTempDir dir;
    const fs::path run = RunFolder(dir, "run");
    const fs::path mine = dir.Path() / "my-notes.txt";
    std::ofstream(mine) << "my own notes";
    fs::create_symlink(mine, run / "1.htm");
    {
        CSession session(run);
        const std::string strState = PressPictures(session, kRust);
        EXPECT_NE(strState.find("\"dialog\":178"), std::string::npos) << strState;
        EXPECT_EQ(session.Finish(), 0);
    }
    EXPECT_EQ(ReadFile(mine), "my own notes");
    EXPECT_FALSE(fs::is_symlink(run / "1.htm"));
    EXPECT_NE(ReadFile(run / "1.htm").find("Rust 1.GIF"), std::string::npos);

    fs::remove(run / "1.htm");
    ASSERT_EQ(::mkfifo((run / "1.htm").c_str(), 0600), 0);
    {
        CSession session(run);
        const std::string strState = PressPictures(session, kRust);
        EXPECT_NE(strState.find("Access to " + (run / "1.htm").string() + " was denied."),
                  std::string::npos)
            << strState;
        EXPECT_EQ(strState.find("\"dialog\":178"), std::string::npos) << strState;
        EXPECT_EQ(session.Finish(), 0);
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(run / "1.htm")));
    for (const auto& entry : fs::directory_iterator(run))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".1.htm."));
}

// The rust's page open in one session while another, in the same folder, writes the
// mildew's: the first still shows the rust.
TEST(PicturePageSession, TwoSessionsInOneFolderEachShowTheirOwnPage) {
    CTempDir dir;
    const fs::path run = RunFolder(dir, "run");
    CSession rust(run);
    CSession mildew(run);
    const std::string strRust = PressPictures(rust, kRust);
    ASSERT_NE(strRust.find("Rust 1.GIF"), std::string::npos) << strRust;
    const std::string strMildew = PressPictures(mildew, kMildew);
    ASSERT_NE(strMildew.find("\"dialog\":178"), std::string::npos) << strMildew;
    EXPECT_EQ(strMildew.find("Rust"), std::string::npos) << strMildew;
    EXPECT_EQ(ReadFile(run / "1.htm").find("Rust"), std::string::npos) << "the file is the mildew's";

    // Another state line of the rust's picture dialog, after the file changed under it.
    const std::string strAgain = rust.Command(R"(["click", 4242])");
    EXPECT_NE(strAgain.find("\"dialog\":178"), std::string::npos) << strAgain;
    EXPECT_NE(strAgain.find("Rust 1.GIF"), std::string::npos) << strAgain;
    EXPECT_EQ(rust.Finish(), 1) << "the unknown button is refused";
    EXPECT_EQ(mildew.Finish(), 0);
}
