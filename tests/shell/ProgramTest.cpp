// The program itself, offscreen on the Qt backend: start-up to the main screen and
// out again, through the hidden option the start-up benchmark uses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "KbFixture.h"

namespace {

struct COutcome {
    int nStatus = -1;
    std::string strOut;
};

class ProgramTest : public ::testing::Test {
  protected:
    // Runs fulbex in the temporary directory with its settings kept there as well.
    COutcome Run() {
        const std::filesystem::path out = m_dir.Path() / "stdout.txt";
        const std::string strCommand =
            "cd '" + m_dir.Path().string() + "' && QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME='" +
            (m_dir.Path() / "config").string() + "' '" FULBEX_EXE "' --quit-after-show > '" +
            out.string() + "' 2>/dev/null";
        COutcome outcome;
        const int nRaw = std::system(strCommand.c_str());
        outcome.nStatus = WIFEXITED(nRaw) ? WEXITSTATUS(nRaw) : -1;
        std::ifstream file(out);
        std::stringstream text;
        text << file.rdbuf();
        outcome.strOut = text.str();
        return outcome;
    }

    Fixture::CTempDir m_dir;
};

Fixture::Bytes SampleKb() {
    Fixture::CKbBuilder kb;
    kb.Property(kb.Concept("plant", Fixture::Cp1256Of("النبات")), "age", "integer");
    return kb.GetBytes();
}

TEST_F(ProgramTest, MainScreenShowsAndTheProgramEndsWell) {
    m_dir.Write("Fulbex.KB", SampleKb());
    m_dir.Write("Fulbex_WM.KB", {});
    const COutcome outcome = Run();
    EXPECT_EQ(outcome.nStatus, 0);
    EXPECT_EQ(outcome.strOut, "shown\n");
    // The recent-file list was saved at exit, in the user's settings.
    std::ifstream settings(m_dir.Path() / "config" / "Fulbex" / "Talvik of Fulbex.conf");
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_NE(text.str().find((m_dir.Path() / "Fulbex.KB").string()), std::string::npos)
        << text.str();
}

TEST_F(ProgramTest, WithoutWorkingMemoriesTheMainScreenStillShows) {
    m_dir.Write("Fulbex.KB", SampleKb());
    const COutcome outcome = Run();
    EXPECT_EQ(outcome.nStatus, 0);
    EXPECT_EQ(outcome.strOut, "shown\n");
}

TEST_F(ProgramTest, WithoutKnowledgeBaseTheProgramFails) {
    m_dir.Write("Fulbex_WM.KB", {});
    const COutcome outcome = Run();
    EXPECT_NE(outcome.nStatus, 0);
    EXPECT_EQ(outcome.strOut, "");
}

// Without a display Qt would abort; the program says what is missing in one
// line and ends with a status, for a display that is not set and one not running.
TEST_F(ProgramTest, WithoutDisplayOneLineAndAStatus) {
    m_dir.Write("Fulbex.KB", SampleKb());
    const std::filesystem::path err = m_dir.Path() / "stderr.txt";
    for (const std::string strEnv : {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
                                     "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97"}) {
        const std::string strCommand = "cd '" + m_dir.Path().string() + "' && " + strEnv +
                                       " '" FULBEX_EXE "' > /dev/null 2> '" + err.string() + "'";
        const int nRaw = std::system(strCommand.c_str());
        ASSERT_TRUE(WIFEXITED(nRaw)) << strEnv << ": ended by a signal";
        EXPECT_EQ(WEXITSTATUS(nRaw), 3) << strEnv;
        std::ifstream file(err);
        std::string strLine;
        std::string strLast;
        int nLines = 0;
        while (std::getline(file, strLine)) {
            if (strLine.rfind("QStandardPaths:", 0) != 0) {  // Qt's note on XDG_RUNTIME_DIR
                ++nLines;
                strLast = strLine;
            }
        }
        EXPECT_EQ(nLines, 1) << strEnv;
        EXPECT_NE(strLast.find("xvfb-run make run"), std::string::npos)
            << strEnv << ": " << strLast;
    }
}

// --help and --version answer and end, with no display and no knowledge base at all.
TEST_F(ProgramTest, HelpAndVersionPrintAndEnd) {
    const std::filesystem::path out = m_dir.Path() / "stdout.txt";
    const struct {
        const char* pszOption;
        const char* pszExpected;
    } cases[] = {{"--help", "usage: fulbex "}, {"-h", "usage: fulbex "}, {"--version", "fulbex "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOption);
        const std::string strCommand = "cd '" + m_dir.Path().string() +
                                       "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                       "timeout 20 '" FULBEX_EXE "' " +
                                       c.pszOption + " > '" + out.string() + "' 2>&1";
        const int nRaw = std::system(strCommand.c_str());
        ASSERT_TRUE(WIFEXITED(nRaw));
        EXPECT_EQ(WEXITSTATUS(nRaw), 0);
        const std::string strOut = Fixture::ReadFile(out);
        EXPECT_EQ(strOut.rfind(c.pszExpected, 0), 0u) << strOut;
    }
    EXPECT_NE(Fixture::ReadFile(out).find(PROJECT_VERSION_TEXT), std::string::npos);
}

// `fulbex --session` is played by fulbex-session in its place, found beside the
// program or in ../lib/fulbex; a program installed without it says so and ends
// as a session that cannot start.
TEST_F(ProgramTest, SessionWithoutItsPlayerSaysSoAndEnds) {
    const std::filesystem::path bin = m_dir.Path() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(FULBEX_EXE, bin / "fulbex");
    const std::filesystem::path err = m_dir.Path() / "stderr.txt";
    const std::string strCommand = "cd '" + m_dir.Path().string() +
                                   "' && QT_QPA_PLATFORM=offscreen '" + (bin / "fulbex").string() +
                                   "' --session < /dev/null > /dev/null 2> '" + err.string() + "'";
    const int nRaw = std::system(strCommand.c_str());
    ASSERT_TRUE(WIFEXITED(nRaw));
    EXPECT_EQ(WEXITSTATUS(nRaw), 2);
    EXPECT_EQ(Fixture::ReadFile(err),
              "fulbex: the session player cannot be started: fulbex-session is not installed\n");
}

}  // namespace
