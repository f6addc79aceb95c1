// fulbex-web against hostile input, as a separate process on a loopback port:
// names that try to leave the served folders, huge and malformed messages, a
// foreign origin, one consultation more than allowed, an idle one, a flood
// and a session that crashes. Each is refused or ended; the others go on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <vector>

#include "WaitUntil.h"

namespace {

// A data folder of our own: the sample's archives, one picture, the manual,
// and a picture name that is a link to a file outside image/.
class CDataDir {
  public:
    CDataDir() {
        const QDir run(FULBEX_RUN_DIR);
        const QDir data(m_dir.path());
        for (const char* strName : {"Fulbex.KB", "Fulbex_WM.KB"}) {
            QFile::copy(run.filePath(strName), data.filePath(strName));
        }
        data.mkpath("image");
        data.mkpath("help");
        QFile picture(data.filePath("image/Rust 2.GIF"));
        picture.open(QIODevice::WriteOnly);
        picture.write("GIF89a");
        picture.close();
        QFile::link(data.filePath("Fulbex.KB"), data.filePath("image/escape.GIF"));
        QFile manual(data.filePath("help/user_manual.htm"));
        manual.open(QIODevice::WriteOnly);
        manual.write("<p>manual</p>");
        manual.close();
    }
    QString Path() const { return m_dir.path(); }
    // The bytes of every file, to see that nothing was written.
    QByteArray Digest() const {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char* strName : {"Fulbex.KB", "Fulbex_WM.KB", "image/Rust 2.GIF", "help/user_manual.htm"}) {
            QFile file(QDir(m_dir.path()).filePath(strName));
            file.open(QIODevice::ReadOnly);
            hash.addData(file.readAll());
        }
        return hash.result();
    }

  private:
    QTemporaryDir m_dir;
};

class CServer {
  public:
    CServer(const QString& strData, QStringList args) {
        args = QStringList{"--listen", "127.0.0.1:0", "--data", strData, "--today", "18/12/2026"} + args;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(FULBEX_WEB, args);
        WaitUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; });
        const QString strLine = QString::fromUtf8(m_process.readLine()).trimmed();
        const qsizetype nColon = strLine.lastIndexOf(':');
        m_nPort = static_cast<quint16>(strLine.mid(nColon + 1).chopped(1).toUInt());
    }
    // Stopped as a service is: every consultation ended, nothing left behind
    // (under the sanitizers, no leak).
    ~CServer() {
        m_process.terminate();
        EXPECT_TRUE(m_process.waitForFinished(10000));
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
    }
    quint16 Port() const { return m_nPort; }
    QString Origin() const { return QString("http://127.0.0.1:%1").arg(m_nPort); }

    // The status and headers of a GET of this exact request target.
    QByteArray Get(const QByteArray& target, int* pStatus) const {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", m_nPort);
        socket.waitForConnected(5000);
        socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        // The whole reply: its headers and as many bytes as they announce.
        QByteArray reply;
        WaitUntil([&] {
            reply += socket.readAll();
            const qsizetype nEnd = reply.indexOf("\r\n\r\n");
            if (nEnd < 0) {
                return socket.state() == QAbstractSocket::UnconnectedState;
            }
            const qsizetype nAt = reply.indexOf("Content-Length: ");
            const qsizetype nLength = nAt < 0 ? 0 : reply.mid(nAt + 16, reply.indexOf("\r\n", nAt) - nAt - 16).toLongLong();
            return reply.size() >= nEnd + 4 + nLength;
        }, 5000);
        *pStatus = reply.mid(9, 3).toInt();
        return reply;
    }

  private:
    QProcess m_process;
    quint16 m_nPort = 0;
};

// One consultation as a client sees it: the messages it got, and whether the
// server closed it.
class CClient {
  public:
    CClient(const CServer& server, const QString& strOrigin, const char* strPath = "/session")
        : m_socket(strOrigin) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                         [this](const QString& str) { m_listMessages.push_back(str); });
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_bClosed = true; });
        m_socket.open(QUrl(QString("ws://127.0.0.1:%1%2").arg(server.Port()).arg(strPath)));
    }
    CClient(const CServer& server) : CClient(server, server.Origin()) {}

    int States() const {
        int n = 0;
        for (const auto& str : m_listMessages) n += str.startsWith("{\"dialog\":");
        return n;
    }
    bool WaitStates(int n) { return WaitUntil([&] { return States() >= n || m_bClosed; }) && States() >= n; }
    bool WaitClosed() { return WaitUntil([&] { return m_bClosed; }); }
    QString Ended() const {
        for (const auto& str : m_listMessages) {
            const auto doc = QJsonDocument::fromJson(str.toUtf8());
            if (doc.object().contains("ended")) return doc.object()["ended"].toString();
        }
        return {};
    }
    void Send(const QString& str) { m_socket.sendTextMessage(str); }
    // A command the session refuses: it answers with a state line and changes nothing.
    bool StillServed() {
        const int n = States();
        Send(R"(["click", 4242])");
        return WaitStates(n + 1);
    }

    QWebSocket m_socket;
    std::vector<QString> m_listMessages;
    bool m_bClosed = false;
};

// A stand-in for the session tool, far lighter than the real one: a state
// line, then one per command, until the command "crash" kills it.
class CFakeSession {
  public:
    // bBroken: one that cannot start (it ends at once, having said nothing).
    explicit CFakeSession(bool bBroken = false) {
        QFile tool(Path());
        tool.open(QIODevice::WriteOnly);
        tool.write("#!/bin/sh\n"
                   "echo $$ >> '" + PidsPath().toUtf8() + "'\n");
        if (bBroken) tool.write("exit 1\n");
        tool.write("echo '{\"dialog\":162,\"controls\":{},\"wm\":{},\"events\":[]}'\n"
                   "while read -r line; do\n"
                   "  case \"$line\" in *crash*) kill -SEGV $$ ;; esac\n"
                   "  echo '{\"dialog\":162,\"controls\":{},\"wm\":{},\"events\":[]}'\n"
                   "done\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path() const { return QDir(m_dir.path()).filePath("session"); }
    // Every session started, by its process id.
    QString PidsPath() const { return QDir(m_dir.path()).filePath("pids"); }
    std::vector<pid_t> Pids() const {
        QFile file(PidsPath());
        std::vector<pid_t> list;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty()) list.push_back(static_cast<pid_t>(line.toInt()));
            }
        }
        return list;
    }
    // The sessions still there (a zombie counts: nobody waited for it).
    int Running() const {
        int n = 0;
        for (pid_t nPid : Pids()) n += ::kill(nPid, 0) == 0;
        return n;
    }

  private:
    QTemporaryDir m_dir;
};

TEST(WebServer, ServesKnownNamesOnlyAndNeverWritesTheData) {
    CDataDir data;
    const QByteArray digest = data.Digest();
    CServer server(data.Path(), {});
    struct CCase {
        const char* strTarget;
        int nStatus;
    };
    const CCase kCases[] = {
        {"/", 200}, {"/app/main.js", 200}, {"/dialogs/149", 200}, {"/image/Rust%202.GIF", 200},
        {"/help/user_manual.htm", 200}, {"/pictures/MainMenu.jpg", 200},
        {"/Fulbex.KB", 404}, {"/Fulbex_WM.KB", 404}, {"/1.htm", 404},
        {"/image/../Fulbex.KB", 404}, {"/image/..%2FFulbex.KB", 404}, {"/image/%2e%2e/Fulbex.KB", 404},
        {"/image/escape.GIF", 404}, {"/image/", 404}, {"/image/Rust%202.GIF%00", 404},
        {"/help/../Fulbex.KB", 404}, {"/help/%2e%2e%2fFulbex.KB", 404}, {"/help//etc/passwd", 404},
        {"/help/../../../../etc/passwd", 404}, {"/app/../../../etc/passwd", 404},
        {"/app/..%2f..%2fetc%2fpasswd", 404}, {"/dialogs/../strings.txt", 404},
        {"/dialogs/149/../../strings.txt", 404}, {"/dialogs/-1", 404}, {"//etc/passwd", 404},
        {"/image/%5c..%5cFulbex.KB", 404}, {"/session", 404},
    };
    for (const auto& c : kCases) {
        int nStatus = 0;
        const QByteArray reply = server.Get(c.strTarget, &nStatus);
        EXPECT_EQ(nStatus, c.nStatus) << c.strTarget;
        EXPECT_TRUE(reply.contains("Content-Security-Policy: ")) << c.strTarget;
        EXPECT_FALSE(reply.contains("unsafe-inline") && QByteArray(c.strTarget) == "/") << c.strTarget;
    }
    {
        CClient client(server);
        ASSERT_TRUE(client.WaitStates(1));
        EXPECT_TRUE(client.StillServed());
    }
    EXPECT_EQ(data.Digest(), digest);
}

TEST(WebServer, RefusesForeignOriginsAndOtherPaths) {
    CDataDir data;
    CServer server(data.Path(), {});
    CClient good(server);
    ASSERT_TRUE(good.WaitStates(1));
    for (const QString& strOrigin :
         {QString("http://evil.example"), QString(), QString("http://127.0.0.1:1"), server.Origin() + ".evil"}) {
        CClient foreign(server, strOrigin);
        EXPECT_TRUE(foreign.WaitClosed()) << qPrintable(strOrigin);
        EXPECT_EQ(foreign.States(), 0) << qPrintable(strOrigin);
    }
    CClient elsewhere(server, server.Origin(), "/other");
    EXPECT_TRUE(elsewhere.WaitClosed());
    EXPECT_EQ(elsewhere.States(), 0);
    EXPECT_TRUE(good.StillServed());
}

TEST(WebServer, EndsAConsultationOnAHugeOrMalformedMessageAlone) {
    CDataDir data;
    CServer server(data.Path(), {});
    CClient bystander(server);
    ASSERT_TRUE(bystander.WaitStates(1));
    const QString kMessages[] = {
        QString(R"(["type", 1161, ")") + QString(1 << 20, 'x') + "\"]",
        "not json", "{\"click\": 1}", "[]", "[1117]", R"(["click", {"id": 1}])",
        R"(["click", 1.5])", R"(["click", 1e300])", R"(["click", -1e300])", R"(["type", 1, "a", "b", "c"])", QString("[\"click\"") + QString(100000, ',') + "]",
    };
    for (const QString& strMessage : kMessages) {
        CClient client(server);
        ASSERT_TRUE(client.WaitStates(1));
        client.Send(strMessage);
        EXPECT_TRUE(client.WaitClosed()) << qPrintable(strMessage.left(40));
        EXPECT_EQ(client.States(), 1) << qPrintable(strMessage.left(40));
    }
    EXPECT_TRUE(bystander.StillServed());
}

TEST(WebServer, TakesTwoHundredConsultationsAndTurnsAwayTheNext) {
    // The limit is the server's: light sessions show it as well as real ones.
    CFakeSession tool;
    CDataDir data;
    CServer server(data.Path(), {"--session-tool", tool.Path()});
    std::vector<std::unique_ptr<CClient>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(std::make_unique<CClient>(server));
    }
    for (auto& client : clients) {
        ASSERT_TRUE(client->WaitStates(1));
    }
    CClient extra(server);
    EXPECT_TRUE(extra.WaitClosed());
    EXPECT_EQ(extra.Ended(), "busy");
    EXPECT_EQ(extra.States(), 0);
    EXPECT_TRUE(clients.front()->StillServed());
    EXPECT_TRUE(clients.back()->StillServed());
    // A place freed is a place taken.
    clients.front()->m_socket.close();
    ASSERT_TRUE(WaitUntil([&] { return clients.front()->m_bClosed; }));
    bool bServed = false;
    for (int nTry = 0; nTry < 50 && !bServed; ++nTry) {
        CClient again(server);
        bServed = again.WaitStates(1);
    }
    EXPECT_TRUE(bServed);
}

TEST(WebServer, SessionsStartedAheadCountAgainstTheLimitAndEndWithTheServer) {
    CFakeSession tool;
    CDataDir data;
    QTemporaryDir scratch;
    auto pServer = std::make_unique<CServer>(
        data.Path(), QStringList{"--session-tool", tool.Path(), "--max-consultations", "3",
                                 "--warm-sessions", "2", "--scratch", scratch.path()});
    const auto folders = [&] {
        return QDir(scratch.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    // Started ahead, before anyone asked.
    ASSERT_TRUE(WaitUntil([&] { return tool.Running() == 2; }));
    std::vector<std::unique_ptr<CClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<CClient>(*pServer));
        ASSERT_TRUE(clients.back()->WaitStates(1));
        // The pool fills only what the consultations leave of the limit.
        WaitUntil([] { return false; }, 200);
        EXPECT_LE(tool.Running(), 3);
    }
    CClient extra(*pServer);
    EXPECT_TRUE(extra.WaitClosed());
    EXPECT_EQ(extra.Ended(), "busy");
    EXPECT_EQ(tool.Running(), 3);
    for (auto& client : clients) {
        EXPECT_TRUE(client->StillServed());
    }
    // Places freed are refilled ahead, up to the pool's size.
    clients.pop_back();
    clients.pop_back();
    ASSERT_TRUE(WaitUntil([&] {
        return tool.Pids().size() == 5 && tool.Running() == 3 && folders() == 3;
    }));
    EXPECT_TRUE(clients.front()->StillServed());
    // Stopped: every session and every folder gone, the ones waiting included.
    pServer.reset();
    EXPECT_EQ(tool.Running(), 0);
    EXPECT_EQ(folders(), 0);
}

TEST(WebServer, ASessionToolThatCannotStartFailsEachConsultationWithoutALoop) {
    CFakeSession tool(true);
    CDataDir data;
    CServer server(data.Path(), {"--session-tool", tool.Path(), "--warm-sessions", "4"});
    CClient client(server);
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_EQ(client.Ended(), "fault");
    // The pool tries again after a pause, not as fast as the tool fails.
    WaitUntil([] { return false; }, 2000);
    EXPECT_LE(tool.Pids().size(), 12u);
}

TEST(WebServer, EndsAnIdleConsultationAndKeepsABusyOne) {
    CDataDir data;
    CServer server(data.Path(), {"--idle-timeout", "2"});
    CClient idle(server);
    CClient busy(server);
    ASSERT_TRUE(idle.WaitStates(1));
    ASSERT_TRUE(busy.WaitStates(1));
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(busy.StillServed());
        WaitUntil([] { return false; }, 500);
    }
    EXPECT_TRUE(idle.WaitClosed());
    EXPECT_EQ(idle.Ended(), "idle");
    EXPECT_FALSE(busy.m_bClosed);
}

TEST(WebServer, EndsAFloodingConsultationAlone) {
    CDataDir data;
    CServer server(data.Path(), {"--commands-per-second", "5"});
    CClient bystander(server);
    CClient flood(server);
    ASSERT_TRUE(bystander.WaitStates(1));
    ASSERT_TRUE(flood.WaitStates(1));
    for (int i = 0; i < 50; ++i) {
        flood.Send(R"(["click", 4242])");
    }
    EXPECT_TRUE(flood.WaitClosed());
    EXPECT_EQ(flood.Ended(), "refused");
    EXPECT_TRUE(bystander.StillServed());
}

TEST(WebServer, ASessionThatCrashesEndsItsConsultationAlone) {
    CFakeSession tool;
    CDataDir data;
    CServer server(data.Path(), {"--session-tool", tool.Path()});
    CClient bystander(server);
    CClient crashing(server);
    ASSERT_TRUE(bystander.WaitStates(1));
    ASSERT_TRUE(crashing.WaitStates(1));
    crashing.Send(R"(["crash"])");
    EXPECT_TRUE(crashing.WaitClosed());
    EXPECT_EQ(crashing.Ended(), "fault");
    EXPECT_TRUE(bystander.StillServed());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
