// The program only reads its data files: a whole scripted consultation through the
// session command (diagnosis with the sowing date, symptoms, a pest's pictures and
// confirmation, then the treatment table, an alternative and the programme) leaves "Fulbex.KB" and
// "Fulbex_WM.KB" with their bytes and modification times, both were opened read-only (the kernel
// says so), and the only file it may write is the picture page "1.htm" (made as a hidden
// temporary file beside it, then renamed into place).
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "KbFixture.h"

namespace fs = std::filesystem;
using Fixture::CTempDir;

namespace {

using Fixture::ReadFile;
using Fixture::ShellQuoted;

// What the kernel saw happen to each name in the watched folders.
struct CWatch {
    explicit CWatch(const std::vector<fs::path>& folders) : nFd(::inotify_init1(IN_NONBLOCK)) {
        for (const fs::path& folder : folders) {
            const int nWatch = ::inotify_add_watch(nFd, folder.c_str(),
                                                   IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE |
                                                       IN_MODIFY | IN_CREATE | IN_MOVED_TO |
                                                       IN_MOVED_FROM | IN_DELETE | IN_ATTRIB);
            mapFolders[nWatch] = folder.filename().string();
        }
    }
    ~CWatch() { ::close(nFd); }

    // name -> the events it had, as a mask
    std::map<std::string, std::uint32_t> Drain() {
        std::map<std::string, std::uint32_t> events;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(nFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + at);
                std::string strName = mapFolders[pEvent->wd];
                if (pEvent->len > 0)
                    strName += "/" + std::string(pEvent->name);
                events[strName] |= pEvent->mask;
                at += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
            }
        }
        return events;
    }

    int nFd;
    std::map<int, std::string> mapFolders;
};

constexpr std::uint32_t kWriting =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;

}  // namespace

TEST(DataFiles, AWholeConsultationNeverWritesThem) {
    CTempDir dir;
    const fs::path run = dir.Path() / "run";
    fs::copy(FULBEX_RUN_DIR, run, fs::copy_options::recursive);
    const char* const kData[] = {"Fulbex.KB", "Fulbex_WM.KB"};
    std::map<std::string, std::string> bytes;
    std::map<std::string, struct stat> before;
    for (const char* pszName : kData) {
        bytes[pszName] = ReadFile(run / pszName);
        ASSERT_EQ(::stat((run / pszName).c_str(), &before[pszName]), 0);
    }

    CWatch watch({run, run / "help", run / "image"});
    ASSERT_GE(watch.nFd, 0);
    const std::string strCommand = "cd " + ShellQuoted(run.string()) + " && " +
                                   ShellQuoted(FULBEX_KB_TOOL) + " session --today 18/12/2026 <" +
                                   ShellQuoted(FULBEX_SESSION) + " >" +
                                   ShellQuoted((dir.Path() / "out").string()) + " 2>&1";
    const int nRaw = std::system(strCommand.c_str());
    ASSERT_TRUE(WIFEXITED(nRaw) && WEXITSTATUS(nRaw) == 0) << ReadFile(dir.Path() / "out");
    const std::map<std::string, std::uint32_t> events = watch.Drain();
    // The consultation went the whole way: the pictures, then the treatment programme.
    const std::string strOut = ReadFile(dir.Path() / "out");
    EXPECT_NE(strOut.find("{\"opened\":178}"), std::string::npos);
    EXPECT_NE(strOut.find("{\"opened\":160}"), std::string::npos);

    for (const char* pszName : kData) {
        SCOPED_TRACE(pszName);
        EXPECT_TRUE(ReadFile(run / pszName) == bytes[pszName]) << "bytes changed";
        struct stat after {};
        ASSERT_EQ(::stat((run / pszName).c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before[pszName].st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before[pszName].st_mtim.tv_nsec);
        // Opened, and closed as a file that was not open for writing.
        const auto it = events.find("run/" + std::string(pszName));
        ASSERT_NE(it, events.end()) << "never opened";
        EXPECT_TRUE(it->second & IN_OPEN);
        EXPECT_TRUE(it->second & IN_CLOSE_NOWRITE);
        EXPECT_EQ(it->second & kWriting, 0u) << std::hex << it->second;
    }
    // The pictures were shown, so the page was written, and it is the only file that was.
    EXPECT_TRUE(fs::exists(run / "1.htm"));
    for (const auto& [strName, nMask] : events) {
        if (strName != "run/1.htm" && !strName.starts_with("run/.1.htm.")) {
            EXPECT_EQ(nMask & kWriting, 0u) << strName << " was written";
        }
    }
    for (const auto& entry : fs::directory_iterator(run))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".1.htm."))
            << entry.path() << " left behind";
}
