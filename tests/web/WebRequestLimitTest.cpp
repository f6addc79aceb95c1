// fulbex-web against browsers that send too much, or too slowly, before their
// answer: an endless header, a huge body, a header that trickles in, an idle
// connection. Each is closed (with 431, 413 or 408 where it waits for one)
// while the page and a live consultation beside it go on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <memory>
#include <vector>

#include "WaitUntil.h"

namespace {

// The server's bounds, as docs/web.md gives them.
constexpr int kMaxHeaderBytes = 16 * 1024;
constexpr int kMaxUnansweredBytes = 64 * 1024;
constexpr int kRequestTimeoutMs = 10 * 1000;

// fulbex-web on a loopback port, over a copy of the sample knowledge base.
class CServer {
  public:
    explicit CServer(QStringList args = {}) {
        const QDir run(FULBEX_RUN_DIR);
        for (const char* strName : {"Fulbex.KB", "Fulbex_WM.KB"}) {
            QFile::copy(run.filePath(strName), QDir(m_dir.path()).filePath(strName));
        }
        args = QStringList{"--listen",   "127.0.0.1:0", "--data",
                           m_dir.path(), "--today",     "18/12/2026"} +
               args;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(FULBEX_WEB, args);
        WaitUntil(
            [&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; });
        const QString strLine = QString::fromUtf8(m_process.readLine()).trimmed();
        m_nPort =
            static_cast<quint16>(strLine.mid(strLine.lastIndexOf(':') + 1).chopped(1).toUInt());
    }
    ~CServer() {
        m_process.terminate();
        EXPECT_TRUE(m_process.waitForFinished(10000));
        EXPECT_EQ(m_process.exitCode(), 0);
    }
    quint16 Port() const { return m_nPort; }
    bool Running() const { return m_process.state() == QProcess::Running; }

  private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_nPort = 0;
};

// A raw connection: what it sent, what came back, and whether the server closed it.
class CRawClient {
  public:
    explicit CRawClient(const CServer& server) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead,
                         [this] { m_reply += m_socket.readAll(); });
        m_socket.connectToHost("127.0.0.1", server.Port());
        m_socket.waitForConnected(5000);
    }
    void Send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    bool Closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    bool WaitClosed(int nMs = kWaitMs) {
        return WaitUntil([&] { return Closed(); }, nMs);
    }
    int Status() const { return m_reply.startsWith("HTTP/1.1 ") ? m_reply.mid(9, 3).toInt() : 0; }
    // Answers so far (each starts with a status line).
    int Answers() const { return static_cast<int>(m_reply.count("HTTP/1.1 ")); }

    QTcpSocket m_socket;
    QByteArray m_reply;
};

// A request for the page, as the browser makes it, on a new connection.
int GetPage(const CServer& server) {
    CRawClient client(server);
    client.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    WaitUntil([&] { return client.m_reply.contains("</html>") || client.Closed(); }, 5000);
    return client.Status();
}

// A consultation over the WebSocket: the state lines it got, and whether it was closed.
class CConsultationClient {
  public:
    explicit CConsultationClient(const CServer& server)
        : m_socket(QString("http://127.0.0.1:%1").arg(server.Port())) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& str) {
            m_nStates += str.startsWith("{\"dialog\":");
            const auto doc = QJsonDocument::fromJson(str.toUtf8());
            if (doc.isObject() && doc.object().contains("ended")) {
                m_strEnded = doc.object()["ended"].toString();
            }
        });
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_bClosed = true; });
        m_socket.open(QUrl(QString("ws://127.0.0.1:%1/session").arg(server.Port())));
    }
    bool WaitStates(int n) {
        return WaitUntil([&] { return m_nStates >= n || m_bClosed; }) && m_nStates >= n;
    }
    // Sends a command and waits for its state line.
    bool Command(const QString& str) {
        const int n = m_nStates;
        m_socket.sendTextMessage(str);
        return WaitStates(n + 1);
    }
    // A command the session refuses: answered, nothing changed.
    bool StillServed() { return Command(R"(["click", 4242])"); }

    QWebSocket m_socket;
    int m_nStates = 0;
    QString m_strEnded;
    bool m_bClosed = false;
};

// Keeps writing until the server closes the connection or LIMIT bytes went out.
bool FloodUntilClosed(CRawClient& client, const QByteArray& head, char cFill, qint64 nLimit) {
    client.Send(head);
    const QByteArray chunk(16 * 1024, cFill);
    qint64 nSent = head.size();
    return WaitUntil([&] {
        if (client.Closed()) {
            return true;
        }
        if (client.m_socket.bytesToWrite() < 4 * chunk.size() && nSent < nLimit) {
            client.m_socket.write(chunk);
            nSent += chunk.size();
        }
        return false;
    });
}

TEST(WebRequestLimit, AnswersARequestOverTheBoundAndClosesIt) {
    CServer server;
    struct CCase {
        const char* strName;
        QByteArray request;
        int nStatus;
    };
    const QByteArray header = "X-Fill: " + QByteArray(kMaxHeaderBytes, 'h') + "\r\n";
    const CCase kCases[] = {
        {"long header", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + header + "\r\n", 431},
        {"long unfinished header", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + header, 431},
        {"long request line", "GET /" + QByteArray(kMaxHeaderBytes, 'a') + " HTTP/1.1\r\n", 431},
        {"large body",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 70000\r\n\r\n" +
             QByteArray(70000, 'b'),
         413},
    };
    for (const auto& c : kCases) {
        CRawClient client(server);
        client.Send(c.request);
        EXPECT_TRUE(client.WaitClosed(5000)) << c.strName;
        EXPECT_EQ(client.Status(), c.nStatus)
            << c.strName << ": " << client.m_reply.left(60).constData();
        EXPECT_EQ(client.Answers(), 1) << c.strName;
    }
    EXPECT_EQ(GetPage(server), 200);
}

TEST(WebRequestLimit, KeepsAConnectionWhoseRequestsAreEachAnswered) {
    CServer server;
    CRawClient client(server);
    // Each request is well within the bound, all of them together well over it.
    const QByteArray request =
        "GET /app/main.js HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: " + QByteArray(12000, 'k') +
        "\r\n\r\n";
    for (int i = 1; i <= 3 * kMaxUnansweredBytes / request.size(); ++i) {
        client.Send(request);
        ASSERT_TRUE(WaitUntil([&] { return client.Answers() >= i || client.Closed(); }, 5000)) << i;
        ASSERT_EQ(client.Answers(), i);
    }
    // Requests sent ahead, within the bound, are each answered too.
    client.m_reply.clear();
    client.Send(QByteArray("GET /dialogs/149 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").repeated(3));
    EXPECT_TRUE(WaitUntil([&] { return client.Answers() >= 3; }, 5000));
    EXPECT_FALSE(client.Closed());
    EXPECT_EQ(client.Status(), 200);
}

TEST(WebRequestLimit, ClosesFloodsAndTricklesWhileTheOthersGoOn) {
    CServer server;
    CConsultationClient consultation(server);
    ASSERT_TRUE(consultation.WaitStates(1));

    CRawClient idle(server);
    CRawClient trickle(server);
    trickle.Send("GET / HTTP/1.1\r\n");
    CRawClient endlessHeader(server);
    EXPECT_TRUE(FloodUntilClosed(endlessHeader,
                                 "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: ", 'h', 256 << 20));
    CRawClient endlessBody(server);
    EXPECT_TRUE(FloodUntilClosed(
        endlessBody, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000000\r\n\r\n",
        'b', 256 << 20));
    EXPECT_EQ(GetPage(server), 200);
    EXPECT_TRUE(consultation.StillServed());

    // A header line every half second never completes the request in time.
    QElapsedTimer timer;
    timer.start();
    int nLine = 0;
    WaitUntil([&] {
        if (timer.elapsed() > 500 * nLine) {
            trickle.Send(QByteArray("X-Slow-") + QByteArray::number(nLine++) + ": 1\r\n");
        }
        return trickle.Closed();
    });
    EXPECT_TRUE(trickle.Closed());
    EXPECT_GE(timer.elapsed(), kRequestTimeoutMs - 1000);
    EXPECT_EQ(trickle.Status(), 408);
    EXPECT_TRUE(idle.WaitClosed(5000));
    EXPECT_EQ(idle.Answers(), 0);

    // The consultation, past the request time, is bound by its own limits only.
    EXPECT_TRUE(server.Running());
    EXPECT_EQ(GetPage(server), 200);
    EXPECT_TRUE(consultation.StillServed());
    EXPECT_FALSE(consultation.m_bClosed);
}

TEST(WebRequestLimit, RunsAWholeConsultation) {
    CServer server({"--commands-per-second", "1000"});
    CConsultationClient consultation(server);
    ASSERT_TRUE(consultation.WaitStates(1));
    QFile script(WHOLE_CONSULTATION);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    int nCommands = 0;
    for (const QByteArray& line : script.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        ASSERT_TRUE(consultation.Command(QString::fromUtf8(line))) << line.constData();
        ++nCommands;
    }
    EXPECT_GT(nCommands, 50);
    // Its last command leaves the program.
    EXPECT_TRUE(WaitUntil([&] { return consultation.m_bClosed; }));
    EXPECT_EQ(consultation.m_strEnded, "finished");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
