/*
 * Checks message boxes, opening a program by name, message texts, the recent file list and the
 * current backend. The first five tests call the free functions and then read from the fixture's
 * backend which messages and open requests reached it, so a refusal shows as a count that did not
 * grow. Opening depends on the process's current directory, which the temporary directory class
 * changes for one test and puts back. The last two tests need no fixture: one passes lists through
 * an in-memory store, the other nests backend scopes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestDialogs.h"
#include "platform/Backend.h"
#include "platform/MessageText.h"
#include "platform/Settings.h"

namespace {

using ServicesTest = ScriptTest;

// Runs the test inside a fresh temporary directory.
class CTempDir {
  public:
    // Must be built while a test runs, because the folder's name takes in the current test's name
    // and there is no test info outside one.
    CTempDir() {
        namespace fs = std::filesystem;
        m_old = fs::current_path();
        m_path = fs::temp_directory_path() /
                 ("fulbex-platform-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and test name give the same path again, so anything a broken-off run left
        // there goes first.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
        fs::current_path(m_path);
    }
    // Leaves the folder before deleting it; otherwise the process would stand in a directory that
    // no longer exists and later relative paths would fail.
    ~CTempDir() {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_path);
    }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_old;
    std::filesystem::path m_path;
};

}  // namespace

TEST_F(ServicesTest, MessageBoxCarriesTheTitleAndTheIcon) {
    EXPECT_EQ(ShowMessageBox(A("ادخل التاريخ الصحيح من فضلك")), IDOK);
    // Asserts rather than expects, so that a missing message ends the test before the element is
    // read.
    ASSERT_EQ(backend.GetMessages().size(), 1u);
    const auto& message = backend.GetMessages()[0];
    EXPECT_EQ(message.strText, A("ادخل التاريخ الصحيح من فضلك"));
    EXPECT_EQ(message.strCaption, "Talvik of Fulbex");
    EXPECT_EQ(message.nType, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(GetAppTitle(), "Talvik of Fulbex");
}

TEST_F(ServicesTest, ShellOpenResolvesAgainstTheCurrentDirectory) {
    CTempDir dir;
    // Asked before the file exists; the empty record after it shows the request stopped short of
    // the backend.
    EXPECT_FALSE(ShellOpen("Plantara.exe")) << "a missing file is not handed over";
    EXPECT_TRUE(backend.GetShellOpens().empty());

    std::ofstream(dir.Path() / "Plantara.exe") << "x";
    EXPECT_TRUE(ShellOpen("Plantara.exe"));
    EXPECT_TRUE(ShellOpen("Plantara.exe")) << "twice: two requests";
    ASSERT_EQ(backend.GetShellOpens().size(), 2u);
    EXPECT_EQ(backend.GetShellOpens()[0], (dir.Path() / "Plantara.exe").string());

    // An Arabic name reaches the desktop as the same file.
    std::ofstream(dir.Path() / "برنامج.exe") << "x";
    EXPECT_TRUE(ShellOpen("برنامج.exe"));
    ASSERT_EQ(backend.GetShellOpens().size(), 3u);
    EXPECT_EQ(backend.GetShellOpens()[2], (dir.Path() / "برنامج.exe").string());

    // The file is still there, so this false can only be the backend's own answer passed back to
    // the caller.
    backend.SetShellOpenResult(false);
    EXPECT_FALSE(ShellOpen("Plantara.exe"));
    EXPECT_TRUE(backend.GetMessages().empty()) << "nothing is reported";
}

// Only a regular file that stays in the folder is handed over; whatever else stands under
// the name does nothing, as a missing program does. A link inside the folder is handed
// over as the file it leads to.
TEST_F(ServicesTest, ShellOpenTakesOnlyARegularFileInTheFolder) {
    namespace fs = std::filesystem;
    CTempDir dir;
    fs::create_directory(dir.Path() / "sub");
    std::ofstream(dir.Path() / "sub" / "real.exe") << "x";
    // Each case puts one kind of thing under the program's name and says whether it is handed
    // over. Link targets that are relative count from the link's folder; surplus ".." steps stay
    // at the root, so the long one reaches /etc from a folder up to six levels deep.
    const struct {
        const char* pszName;
        std::function<void(const fs::path&)> make;
        bool bHanded;
    } cases[] = {
        {"regular file", [](const fs::path& p) { std::ofstream(p) << "x"; }, true},
        {"link inside", [&](const fs::path& p) { fs::create_symlink("sub/real.exe", p); }, true},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, false},
        {"link to /bin/sh", [](const fs::path& p) { fs::create_symlink("/bin/sh", p); }, false},
        {"link out of the folder",
         [](const fs::path& p) { fs::create_symlink("../../../../../../etc/passwd", p); }, false},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere.exe", p); }, false},
        {"link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const fs::path program = dir.Path() / "Plantara.exe";
        // Clears the previous case, since a link or FIFO cannot be made over an existing name. A
        // link is removed itself, not what it leads to, so sub/real.exe lasts through the loop.
        fs::remove_all(program);
        c.make(program);
        const std::size_t nBefore = backend.GetShellOpens().size();
        EXPECT_EQ(ShellOpen("Plantara.exe"), c.bHanded);
        EXPECT_EQ(backend.GetShellOpens().size(), nBefore + (c.bHanded ? 1 : 0));
        if (c.bHanded) {
            // For the inside link this is the path of sub/real.exe, not of Plantara.exe. Resolved
            // only for handed cases, as canonical throws on a dangling link.
            EXPECT_EQ(backend.GetShellOpens().back(), fs::canonical(program).string());
        }
    }
    EXPECT_TRUE(backend.GetMessages().empty()) << "nothing is reported";
}

TEST_F(ServicesTest, ShellOpenKeepsFolderNamesTheCodePageLacks) {
    // The program's folder is the current directory; its name is the file
    // system's bytes and never goes through Windows-1256.
    CTempDir dir;
    for (const char* pszFolder : {"björn", "كتب", "björn/كتب زراعية"}) {
        // Built from char8_t so that the bytes are taken as UTF-8; the third name is two levels
        // deep, hence create_directories below.
        std::filesystem::path folder = dir.Path() / std::filesystem::path(std::u8string(
                                                        pszFolder, pszFolder + strlen(pszFolder)));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Plantara.exe") << "x";
        std::filesystem::current_path(folder);
        backend.SetShellOpenResult(true);
        EXPECT_TRUE(ShellOpen("Plantara.exe")) << pszFolder;
        // A u8string does not compare with a std::string, so its bytes are copied over unchanged.
        std::u8string expected = (folder / "Plantara.exe").u8string();
        EXPECT_EQ(backend.GetShellOpens().back(), std::string(expected.begin(), expected.end()));
        std::filesystem::current_path(dir.Path());
    }
    EXPECT_EQ(backend.GetShellOpens().size(), 3u);
}

TEST_F(ServicesTest, MessageTextKeepsAPathTheCodePageLacks) {
    const std::string strPath = "/home/björn/كتب/1.htm";
    // The path takes the place of %1 and stays UTF-8, while the text around it comes from the code
    // page.
    ShowMessageBox(CMessageText(A("لا يمكن كتابة الملف %1 الآن")).WithPath(strPath));
    ShowMessageBox(CMessageText::FromUtf8("/home/björn/Fulbex.KB was not found."));
    ShowMessageBox(CMessageText(A("بلا مسار")).WithPath(strPath));
    ASSERT_EQ(backend.GetMessages().size(), 3u);
    const auto& first = backend.GetMessages()[0];
    EXPECT_EQ(first.text.GetUtf8(), "لا يمكن كتابة الملف /home/björn/كتب/1.htm الآن");
    EXPECT_EQ(first.strText, A("لا يمكن كتابة الملف /home/bj?rn/كتب/1.htm الآن"))
        << "the code page's view marks what it lacks";
    EXPECT_EQ(first.strCaption, "Talvik of Fulbex");
    EXPECT_EQ(first.nType, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(backend.GetMessages()[1].text.GetUtf8(), "/home/björn/Fulbex.KB was not found.");
    EXPECT_EQ(backend.GetMessages()[2].text.GetUtf8(), "بلا مسار") << "no %1, no path";
    // A Windows-1256 message reads the same both ways.
    ShowMessageBox(A("ادخل التاريخ الصحيح من فضلك"));
    EXPECT_EQ(backend.GetMessages()[3].text.GetUtf8(), "ادخل التاريخ الصحيح من فضلك");
}

TEST(SettingsTest, RecentFileListKeepsSixNewestFirst) {
    CMemorySettingsStore store;
    CRecentFileList list;
    // The list is still empty here: the size is how many entries it can hold, not how many it has.
    EXPECT_EQ(list.GetSize(), 6u);
    for (int i = 1; i <= 8; ++i) {
        list.Add("/kb/" + std::to_string(i) + ".KB");
    }
    // After eight adds the list is 8, 7, 6, 5, 4, 3, with 1 and 2 dropped. Adding 5 again moves it
    // to the front instead of repeating it, giving 5, 8, 7, 6, 4, 3; the empty name after it
    // changes nothing.
    list.Add("/kb/5.KB");
    list.Add("");
    EXPECT_EQ(list.GetFiles(), (std::vector<std::string>{"/kb/5.KB", "/kb/8.KB", "/kb/7.KB",
                                                         "/kb/6.KB", "/kb/4.KB", "/kb/3.KB"}));
    list.WriteList(store);
    EXPECT_EQ(store.Read("Recent File List", "File1"), "/kb/5.KB");
    EXPECT_EQ(store.Read("Recent File List", "File6"), "/kb/3.KB");

    CRecentFileList again;
    again.ReadList(store);
    EXPECT_EQ(again.GetFiles(), list.GetFiles());

    // A shorter list clears the entries it no longer has; duplicates read once.
    CRecentFileList shorter;
    shorter.Add("/a");
    // The store still holds six entries from the first list, so File2 is gone only if writing one
    // entry also clears the rest.
    shorter.WriteList(store);
    EXPECT_FALSE(store.Read("Recent File List", "File2"));
    store.Write("Recent File List", "File2", "/a");
    // This list held six files until now; reading replaces them, and the equal File1 and File2
    // come out as one.
    again.ReadList(store);
    EXPECT_EQ(again.GetFiles(), std::vector<std::string>{"/a"});
}

TEST(BackendTest, ScopesNestAndNoneIsAProgrammingError) {
    EXPECT_FALSE(HasBackend());
    EXPECT_THROW(GetBackend(), std::logic_error);
    // Declared outside the blocks so that both backends outlive the scopes that refer to them.
    CScriptBackend outer, inner;
    {
        CBackendScope a(outer);
        {
            CBackendScope b(inner);
            EXPECT_EQ(&GetBackend(), &inner);
        }
        // The end of the inner scope brings back the backend that was current before it, not none.
        EXPECT_EQ(&GetBackend(), &outer);
    }
    EXPECT_FALSE(HasBackend());
}
