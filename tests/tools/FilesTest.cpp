// What the tools read and write: only regular files are read; an output is never a source,
// never anything but a regular file, never written through a link, and never left half written.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KbFixture.h"
#include "kb/OutputFile.h"

using namespace Fixture;
namespace fs = std::filesystem;

namespace {

// The smallest source these tests need. Refusal tests compare the file with this text afterwards,
// so one changed byte shows, and the dump test looks for "leaf" in the output.
const char* const kSource = "concepts:\n  leaf:\n    caption: leaf\n";

struct CRun {
    // Exit code from 0 to 255, or -1 when the shell did not exit normally.
    int nStatus;
    std::string strErr;
};

// Runs the tool with stdin from /dev/null; a run that waits on a FIFO would hang here.
CRun RunTool(const CTempDir& dir, const std::vector<std::string>& args) {
    // A run still going after 20 seconds is ended by timeout, which then exits with 124: a hang
    // becomes a failed check and does not block the suite.
    std::string strCommand = "timeout 20 " + ShellQuoted(FULBEX_KB_TOOL);
    for (const auto& arg : args) strCommand += " " + ShellQuoted(arg);
    // Captured inside the test's own folder, so Names would list it if it were not removed before
    // the return.
    const fs::path err = dir.Path() / "..stderr";
    strCommand += " </dev/null >/dev/null 2>" + ShellQuoted(err.string());
    int nRaw = std::system(strCommand.c_str());
    // WEXITSTATUS has a meaning only when WIFEXITED holds, hence the test before it.
    CRun run{WIFEXITED(nRaw) ? WEXITSTATUS(nRaw) : -1, ReadFile(err)};
    fs::remove(err);
    return run;
}

// Every name in the folder, so that a left-over temporary file shows.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order. After the sort the expected lists must be in byte
    // order, capitals first: "Fulbex.KB" stands before "real.KB".
    std::sort(names.begin(), names.end());
    return names;
}

fs::path WriteText(const CTempDir& dir, const std::string& strName, const std::string& strText) {
    return dir.Write(strName, Bytes(strText.begin(), strText.end()));
}

// Binding creates the socket's name in the folder, and closing the descriptor does not remove it,
// so the caller is left with a socket file that nobody listens on. Returns false when the path is
// too long or a call fails.
bool MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, to keep one byte for the closing NUL:
    // with 108 bytes, as on Linux, 107 characters still fit.
    if (path.string().size() >= sizeof address.sun_path)
        return false;
    // copy adds no NUL; the zero-initialised address already holds it.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    int nFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    bool bBound =
        nFd >= 0 && ::bind(nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (nFd >= 0)
        ::close(nFd);
    return bBound;
}

}  // namespace

TEST(BuildOutput, WritesTheArchiveAndNothingElse) {
    CTempDir dir;
    fs::path source = WriteText(dir, "src.yaml", kSource);
    CRun run = RunTool(dir, {"build", source.string(), "-o", (dir.Path() / "out.KB").string()});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // An exact list, not a search for out.KB, so that a temporary file left by the tool fails the
    // test.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"out.KB", "src.yaml"}));
    std::unique_ptr<CZenkorDoc> doc = std::make_unique<CZenkorDoc>();
    EXPECT_TRUE(doc->OnOpenDocument((dir.Path() / "out.KB").string()));
    struct stat info {};
    ASSERT_EQ(::stat((dir.Path() / "out.KB").c_str(), &info), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    // The archive must get the mode of any newly created file: under a mask of 022 that is 0644,
    // not the 0600 that a file from mkstemp would carry.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~nMask);
}

TEST(BuildOutput, RefusesTheSourceAndWhatIsNotARegularFile) {
    CTempDir dir;
    const fs::path source = WriteText(dir, "src.yaml", kSource);
    // Another name for the source itself: comparing path strings would not catch it, the two have
    // to be recognised as one file.
    const fs::path link = dir.Path() / "link.yaml";
    fs::create_symlink(source, link);
    const fs::path fifo = dir.Path() / "pipe";
    // Opening a FIFO for writing waits for a reader, and none comes here, so its type has to be
    // known before such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socket = dir.Path() / "sock";
    ASSERT_TRUE(MakeSocket(socket));
    fs::create_directory(dir.Path() / "folder");
    // Taken once all the entries exist, so the comparison after the loop shows anything a refused
    // run added or removed.
    const std::vector<std::string> before = Names(dir.Path());

    struct Case {
        fs::path output;
        // Part of the message expected on stderr; it tells the refusal of the source from the
        // refusal of a special file.
        const char* pszWhy;
    } cases[] = {
        {source, "is the file being read"},
        {link, "is the file being read"},
        {fifo, "exists and is not a regular file"},
        {socket, "exists and is not a regular file"},
        {dir.Path() / "folder", "exists and is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.string());
        CRun run = RunTool(dir, {"build", source.string(), "-o", c.output.string()});
        EXPECT_EQ(run.nStatus, 1);
        EXPECT_NE(run.strErr.find(c.pszWhy), std::string::npos) << run.strErr;
    }
    EXPECT_EQ(Names(dir.Path()), before);
    EXPECT_EQ(ReadFile(source), kSource);
    // The list of names cannot show this: a regular file renamed over the FIFO or the socket would
    // keep the name and change only the type.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_socket(socket));
}

// Another user's link planted where the output goes: the link is replaced as a name, and
// the file it pointed to stays as it was.
TEST(BuildOutput, ALinkIsReplacedNotWrittenThrough) {
    CTempDir dir;
    const fs::path source = WriteText(dir, "src.yaml", kSource);
    const fs::path real = WriteText(dir, "real.KB", "old");
    const fs::path link = dir.Path() / "Fulbex.KB";
    fs::create_symlink(real, link);
    CRun run = RunTool(dir, {"build", source.string(), "-o", link.string()});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "old");
    std::unique_ptr<CZenkorDoc> doc = std::make_unique<CZenkorDoc>();
    EXPECT_TRUE(doc->OnOpenDocument(link.string()));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Fulbex.KB", "real.KB", "src.yaml"}));
}

// Read-only by its mode, for root too: the rename would go through, the user said no.
TEST(BuildOutput, AFileThatMayNotBeWrittenStays) {
    CTempDir dir;
    const fs::path source = WriteText(dir, "src.yaml", kSource);
    const fs::path locked = WriteText(dir, "locked.KB", "old");
    ::chmod(locked.c_str(), 0444);
    CRun run = RunTool(dir, {"build", source.string(), "-o", locked.string()});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.strErr.find("is not writable"), std::string::npos) << run.strErr;
    EXPECT_EQ(ReadFile(locked), "old");
}

// dump -o writes as build -o does: whole, in place of a link, never over what it reads.
TEST(DumpOutput, WritesWholeAndNeverOverItsInput) {
    CTempDir dir;
    const fs::path source = WriteText(dir, "src.yaml", kSource);
    const fs::path real = WriteText(dir, "real.json", "old");
    const fs::path link = dir.Path() / "out.json";
    fs::create_symlink(real, link);
    // Both formats go through the same checks, and each pass ends by planting the link again so
    // that the next starts from the same state.
    for (bool bYaml : {false, true}) {
        SCOPED_TRACE(bYaml ? "yaml" : "json");
        std::vector<std::string> args{"dump", source.string(), "-o", link.string()};
        // Position 1 is just after the command: dump --yaml src.yaml -o out.json.
        if (bYaml)
            args.insert(args.begin() + 1, "--yaml");
        CRun run = RunTool(dir, args);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_FALSE(fs::is_symlink(link));
        EXPECT_EQ(ReadFile(real), "old");
        EXPECT_NE(ReadFile(link).find("leaf"), std::string::npos);
        // By now out.json is a regular file, and create_symlink fails on a name that exists.
        fs::remove(link);
        fs::create_symlink(real, link);
    }
    CRun onto = RunTool(dir, {"dump", "--yaml", source.string(), "-o", source.string()});
    // dump answers this refusal with 2, where build answers the same one with 1.
    EXPECT_EQ(onto.nStatus, 2);
    EXPECT_NE(onto.strErr.find("is the file being read"), std::string::npos) << onto.strErr;
    EXPECT_EQ(ReadFile(source), kSource);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"out.json", "real.json", "src.yaml"}));
}

TEST(BuildOutput, AnUnwritableFolderLeavesNothing) {
    CTempDir dir;
    const fs::path source = WriteText(dir, "src.yaml", kSource);
    // The folder "no" is never created, so there is no place for the output or for a temporary
    // file beside it.
    CRun run = RunTool(dir, {"build", source.string(), "-o", (dir.Path() / "no/out.KB").string()});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.strErr.find("cannot be written"), std::string::npos) << run.strErr;
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"src.yaml"});
}

TEST(ToolInput, OnlyRegularFilesAreRead) {
    CTempDir dir;
    const fs::path fifo = dir.Path() / "pipe.yaml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = dir.Path() / "zero.KB";
    // A device that never runs dry, behind a .KB name: reading it to its end would not finish.
    fs::create_symlink("/dev/zero", zero);
    const fs::path urandom = dir.Path() / "random.KB";
    fs::create_symlink("/dev/urandom", urandom);
    const fs::path fifoKb = dir.Path() / "pipe.KB";
    ASSERT_EQ(::mkfifo(fifoKb.c_str(), 0600), 0);
    const fs::path out = dir.Path() / "out.KB";

    // One clock for all five runs below. The limit of 15 seconds at the end is shorter than the 20
    // that RunTool grants a single run, so even one hang breaks it.
    const auto start = std::chrono::steady_clock::now();
    CRun build = RunTool(dir, {"build", fifo.string(), "-o", out.string()});
    EXPECT_EQ(build.nStatus, 1);
    EXPECT_NE(build.strErr.find("is not a regular file"), std::string::npos) << build.strErr;
    EXPECT_FALSE(fs::exists(out));
    for (const fs::path& path : {zero, urandom, fifoKb}) {
        SCOPED_TRACE(path.string());
        CRun dump = RunTool(dir, {"dump", path.string()});
        EXPECT_NE(dump.nStatus, 0);
        // Archives are refused in other words than sources: the message holds the full path, and
        // must name the link, not the device behind it.
        EXPECT_NE(dump.strErr.find("Access to " + path.string() + " was denied."),
                  std::string::npos)
            << dump.strErr;
    }
    // A .yaml name is read as a source, as build reads it.
    CRun dump = RunTool(dir, {"dump", fifo.string()});
    EXPECT_EQ(dump.nStatus, 2);
    EXPECT_NE(dump.strErr.find("is not a regular file"), std::string::npos) << dump.strErr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}
