// Only regular files are opened: a link to a device, a FIFO, a socket, a device itself are
// refused before a byte is read, with the message a directory gets, by both documents.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "KbFixture.h"
#include "kb/ReportPort.h"

using namespace Fixture;
namespace fs = std::filesystem;

namespace {

// Makes the thing to open under the folder and gives its path ("" when the system cannot
// make it here).
struct CKind {
    const char* pszName;
    std::function<std::string(const CTempDir&)> make;
};

std::string Link(const CTempDir& dir, const char* pszTarget) {
    fs::path link = dir.Path() / "Fulbex.KB";
    fs::create_symlink(pszTarget, link);
    return link.string();
}

std::string Fifo(const CTempDir& dir) {
    fs::path path = dir.Path() / "Fulbex.KB";
    return ::mkfifo(path.c_str(), 0600) == 0 ? path.string() : std::string();
}

std::string Socket(const CTempDir& dir) {
    fs::path path = dir.Path() / "Fulbex.KB";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path)
        return {};
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    int nFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    bool bBound =
        nFd >= 0 && ::bind(nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (nFd >= 0)
        ::close(nFd);  // the socket file stays
    return bBound ? path.string() : std::string();
}

std::string LinkToFolder(const CTempDir& dir) {
    fs::create_directory(dir.Path() / "folder");
    return Link(dir, (dir.Path() / "folder").c_str());
}

const CKind kKinds[] = {
    {"link to /dev/zero", [](const CTempDir& d) { return Link(d, "/dev/zero"); }},
    {"link to /dev/urandom", [](const CTempDir& d) { return Link(d, "/dev/urandom"); }},
    {"link to /dev/null", [](const CTempDir& d) { return Link(d, "/dev/null"); }},
    {"FIFO without a writer", Fifo},
    {"link to a FIFO",
     [](const CTempDir& d) {
         fs::path fifo = d.Path() / "pipe";
         return ::mkfifo(fifo.c_str(), 0600) == 0 ? Link(d, fifo.c_str()) : std::string();
     }},
    {"socket", Socket},
    {"device", [](const CTempDir&) { return std::string("/dev/zero"); }},
    {"link to a folder", LinkToFolder},
};

template <class TDoc>
void ExpectRefused(const std::string& strPath) {
    CCollectingReportPort port;
    TDoc doc;
    doc.SetReportPort(&port);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(doc.OnOpenDocument(strPath));
    // At once: nothing was read, so nothing could be waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(doc.GetOpenFailure(), EOpenFailure::AccessDenied);
    EXPECT_EQ(port.m_messages, std::vector<std::string>{"Access to " + strPath + " was denied."});
    EXPECT_TRUE(doc.GetObjectPool().IsEmpty());
}

}  // namespace

TEST(NotAFile, EveryKindIsRefusedAsAFolderIs) {
    for (const CKind& kind : kKinds) {
        SCOPED_TRACE(kind.pszName);
        CTempDir dir;
        const std::string strPath = kind.make(dir);
        if (strPath.empty()) {
            ADD_FAILURE() << "cannot make it here";
            continue;
        }
        ExpectRefused<CZenkorDoc>(strPath);
        ExpectRefused<CDoc2>(strPath);
    }
}

TEST(NotAFile, LinkToARegularFileOpens) {
    CTempDir dir;
    CKbBuilder kb;
    FillMidSized(kb);
    fs::path real = dir.Write("real.KB", kb.GetBytes());
    fs::path link = dir.Path() / "Fulbex.KB";
    fs::create_symlink(real, link);
    CZenkorDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(link.string())) << doc.GetOpenMessage();
    EXPECT_FALSE(doc.m_mapConcepts.IsEmpty());
}

TEST(NotAFile, DanglingLinkIsNotFound) {
    CTempDir dir;
    const std::string strPath = Link(dir, (dir.Path() / "gone").c_str());
    CZenkorDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(strPath));
    EXPECT_EQ(doc.GetOpenMessage(), strPath + " was not found.");
}

// A sparse file far beyond any knowledge base costs neither the read nor the memory.
TEST(NotAFile, FileLargerThanTheLimitFailsToOpen) {
    CTempDir dir;
    fs::path path = dir.Write("Fulbex.KB", {});
    fs::resize_file(path, CDocument::kMaxFileBytes + 1);
    CZenkorDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.string()));
    EXPECT_EQ(doc.GetOpenMessage(), "Failed to open document.");
}
