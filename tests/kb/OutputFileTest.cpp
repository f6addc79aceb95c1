// The one way files are written: whole or not at all, never through a link, never into
// anything but a regular file, and nothing else touched whatever stands at the target.
#include "kb/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include "KbFixture.h"

using namespace Fixture;
namespace fs = std::filesystem;

namespace {

// Every entry under the folder with what it is and holds, so that any change shows.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    // The iterator does not go into folders reached through a link, so a linked folder gives one
    // "link" entry and its contents are listed only under their real name.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& path = entry.path();
        std::string strWhat;
        // symlink_status looks at the entry itself, where status would follow a link and report
        // what it points to, or nothing for a dangling one. A FIFO falls through to "other" and is
        // never opened, since opening one that has no writer would block.
        if (fs::is_symlink(fs::symlink_status(path)))
            strWhat = "link " + fs::read_symlink(path).string();
        else if (fs::is_regular_file(fs::symlink_status(path)))
            strWhat = "file " + ReadFile(path);
        else if (fs::is_directory(fs::symlink_status(path)))
            strWhat = "folder";
        else
            strWhat = "other";
        // Keys are relative to the folder, so a snapshot can be compared with a literal map such
        // as {"out.KB", "file old"} wherever the temporary folder lies.
        entries[path.lexically_relative(folder).string()] = strWhat;
    }
    return entries;
}

// strName may lead into a subfolder, as "folder/inside" does; the callers create that folder
// first.
fs::path WriteText(const CTempDir& dir, const std::string& strName, const std::string& strText) {
    return dir.Write(strName, Bytes(strText.begin(), strText.end()));
}

}  // namespace

// Whatever stands at the target, nothing but the target's own name may change: a link is
// replaced as a name and what it points to stays; what is not a regular file is refused.
TEST(OutputFile, HostileTargetsChangeNothingElse) {
    // make prepares the folder and returns the path to write to; pszRefusal then decides which
    // half of the checks in the loop applies.
    struct Case {
        const char* pszName;
        std::function<fs::path(const CTempDir& dir)> make;  // the target
        const char* pszRefusal;                              // nullptr: written
    } cases[] = {
        {"link to a file",
         [](const CTempDir& dir) {
             // The file linked to lies in the same folder, so the snapshot covers it: a write
             // through the link would turn "theirs" into "file new" and the comparison would fail.
             WriteText(dir, "theirs", "precious");
             fs::create_symlink(dir.Path() / "theirs", dir.Path() / "out");
             return dir.Path() / "out";
         },
         nullptr},
        {"link to a folder",
         [](const CTempDir& dir) {
             fs::create_directory(dir.Path() / "folder");
             WriteText(dir, "folder/inside", "precious");
             fs::create_symlink(dir.Path() / "folder", dir.Path() / "out");
             return dir.Path() / "out";
         },
         nullptr},
        {"dangling link",
         [](const CTempDir& dir) {
             // A write through this link would create "nowhere", which would show as an extra
             // entry afterwards.
             fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "out");
             return dir.Path() / "out";
         },
         nullptr},
        {"FIFO",
         [](const CTempDir& dir) {
             ::mkfifo((dir.Path() / "out").c_str(), 0600);
             return dir.Path() / "out";
         },
         "exists and is not a regular file"},
        {"folder",
         [](const CTempDir& dir) {
             fs::create_directory(dir.Path() / "out");
             WriteText(dir, "out/inside", "precious");
             return dir.Path() / "out";
         },
         "exists and is not a regular file"},
        {"device", [](const CTempDir&) { return fs::path("/dev/null"); },
         "exists and is not a regular file"},
        {"read-only file",
         [](const CTempDir& dir) {
             // A rename needs write permission on the folder, not on the file it replaces, so the
             // refusal has to come from a check of the file itself.
             const fs::path path = WriteText(dir, "out", "old");
             ::chmod(path.c_str(), 0444);
             return path;
         },
         "is not writable"},
        {"a new name", [](const CTempDir& dir) { return dir.Path() / "out"; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        // The target is made before the first snapshot, so that the setup does not count as a
        // change.
        const fs::path target = c.make(dir);
        std::map<std::string, std::string> before = Snapshot(dir.Path());

        COutputFile output(target.string(), {});
        const bool bWritten = output.WriteWhole(std::string_view("new"));

        std::map<std::string, std::string> after = Snapshot(dir.Path());
        if (c.pszRefusal == nullptr) {
            ASSERT_TRUE(bWritten) << output.GetError();
            // This also shows that a link at the target is gone: its entry would still begin with
            // "link ".
            EXPECT_EQ(after["out"], "file new");
            // Only the target's own entry may differ, so it leaves both maps. For a new name the
            // first map has no such entry and the erase does nothing.
            before.erase("out");
            after.erase("out");
        } else {
            // After a refusal "out" stays in both maps, so the comparison below covers the target
            // too.
            EXPECT_FALSE(bWritten);
            EXPECT_TRUE(output.IsRefused());
            EXPECT_EQ(output.GetError(), c.pszRefusal);
        }
        EXPECT_EQ(after, before) << "no other file changed, no temporary file left";
    }
    // The device lies outside the temporary folder, where no snapshot sees it. A rename over it
    // would have left a regular file in its place.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(OutputFile, KeepsTheReplacedFilesModeAndRefusesItsInputs) {
    CTempDir dir;
    const fs::path target = WriteText(dir, "out", "old");
    ::chmod(target.c_str(), 0640);
    // The mode 0640 differs from the 0600 that mkstemp gives and from the 0644 that a umask of 022
    // leaves, so finding it again means it was carried over.
    ASSERT_TRUE(COutputFile(target.string(), {}).WriteWhole(std::string_view("new")));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits: 0100640 becomes 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const fs::path link = dir.Path() / "link";
    fs::create_symlink(target, link);
    // The second argument lists the inputs. The two paths differ as text, so the refusal depends
    // on following the link to the file it leads to.
    COutputFile output(link.string(), {target.string()});
    EXPECT_FALSE(output.WriteWhole(std::string_view("x")));
    EXPECT_NE(output.GetError().find("is the file being read"), std::string::npos);
    EXPECT_EQ(ReadFile(target), "new");
}

// A full disk: the old file stays whole, the temporary file goes, and the message says so.
TEST(OutputFile, AFullDiskLeavesTheOldFile) {
    CTempDir dir;
    const fs::path mount = dir.Path() / "small";
    fs::create_directory(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    // Locals are destroyed in reverse order: output first, then this unmount, then dir, whose
    // folder holds the mount point. MNT_DETACH detaches the mount even while it is in use.
    struct CUnmount {
        fs::path path;
        ~CUnmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mount};

    const fs::path target = mount / "Fulbex.KB";
    // Written after the mount, so the old file lands on the small file system and not in the
    // folder beneath it.
    WriteText(dir, "small/Fulbex.KB", "old");
    // 1 MiB is sixteen times the 64 KiB of the mount, so the write cannot fit.
    const std::string strBig(1024 * 1024, 'x');
    COutputFile output(target.string(), {});
    EXPECT_FALSE(output.WriteWhole(std::string_view(strBig)));
    EXPECT_EQ(output.GetError(), "the disk is full");
    EXPECT_EQ(output.GetErrno(), ENOSPC);
    EXPECT_EQ(ReadFile(target), "old");
    // The one entry is the old file, so the temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(mount), fs::directory_iterator()), 1);
}

// A signal between the temporary file and its rename removes the temporary file and ends
// the process as the signal would; the old target stays.
TEST(OutputFile, ASignalMidwayLeavesTheTargetAsItWas) {
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        CTempDir dir;
        const fs::path target = WriteText(dir, "out.KB", "old");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child ends by the signal or by _exit and never returns into the test runner, which
        // would otherwise go on with the remaining tests in two processes.
        if (child == 0) {
            COutputFile output(target.string(), {});
            const std::uint8_t half[] = {1, 2, 3};
            // Exit code 2 means the temporary file could not be made or written, 3 that the signal
            // did not end the process. The printed status tells them apart: 512 for 2, 768 for 3.
            if (!output.Create() || !output.Write(half))
                ::_exit(2);
            ::raise(nSignal);
            ::_exit(3);  // not reached
        }
        int nStatus = 0;
        ASSERT_EQ(::waitpid(child, &nStatus, 0), child);
        // Death by the signal itself is required: a handler that cleaned up and then called exit
        // would fail here.
        EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == nSignal) << nStatus;
        EXPECT_EQ(Snapshot(dir.Path()), (std::map<std::string, std::string>{{"out.KB", "file old"}}));
    }
}

TEST(OutputFile, DestroyedUncommittedLeavesNothing) {
    CTempDir dir;
    {
        COutputFile output((dir.Path() / "out.KB").string(), {});
        ASSERT_TRUE(output.Create());
        // The folder started empty, so the one entry is the temporary file. Nothing commits it,
        // and the destructor at the end of the block has to remove it.
        EXPECT_EQ(Snapshot(dir.Path()).size(), 1u);
    }
    EXPECT_TRUE(Snapshot(dir.Path()).empty());
}
