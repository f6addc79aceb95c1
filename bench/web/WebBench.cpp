// 200 consultations at once through fulbex-web on a loopback port, each the
// whole scripted consultation of tests/web/whole-consultation.jsonl played by
// a WebSocket client that sends a command and waits for its state line.
// Counters: p50 and p99 of a command's answer and of a consultation's start
// (the socket opened up to its first state line), the errors (a consultation
// that did not end normally, an answer with an "error" event), and the memory
// of a consultation (proportional set size of the server and its sessions
// half way through, divided by their number).
// Goals: no error, p99 < 50 ms, start < 100 ms, < 25 MB a consultation.
// Bounded: 200 clients, one pass, 120 s at most; loopback only.
// Three runs: /0/0 every client at once and without a pause (a stress: 200
// sessions and the server compete for the cores), /100/0 every client at
// once, each pausing 100 ms between commands (a quick grower), and /100/1000
// the same growers arriving over one second. "print" (the programme laid out
// as a PDF) has counters of its own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kConsultations = 200;
constexpr qint64 kMaxMs = 120000;

QStringList ReadScript() {
    QFile file(FULBEX_SCRIPT);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) lines << QString::fromUtf8(line.trimmed());
    }
    return lines;
}

// Proportional set size of a process, kB (0 when gone).
long PssOf(const QString& strPid) {
    QFile file("/proc/" + strPid + "/smaps_rollup");
    if (!file.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The server and its children (the sessions), kB.
long TreePss(qint64 nServer) {
    long nTotal = PssOf(QString::number(nServer));
    for (const QString& strPid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + strPid + "/stat");
        if (!strPid.front().isDigit() || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == nServer) nTotal += PssOf(strPid);
    }
    return nTotal;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

struct CClient {
    explicit CClient(const QString& strOrigin) : socket(strOrigin) {}
    QWebSocket socket;
    QElapsedTimer timer;
    int nNext = 0;
    bool bStarted = false;
    bool bDone = false;
    bool bFailed = false;
};

// What the clients of one thread measured.
std::atomic<std::size_t> g_nAnswers{0};
// A run that failed makes the program fail, for scripts and CI to see.
bool g_bFailed = false;

struct CResults {
    std::vector<double> listAnswers, listStarts, listInteractive;
    std::map<QString, std::vector<double>> mapByCommand;
    int nErrors = 0;
};

// Plays the script on clients [nFirst, nFirst + nCount) in this thread's own
// event loop; the clients are spread over threads so that the measuring side
// is not what waits.
void PlayClients(const QUrl& url, const QString& strOrigin, const QStringList& script,
                 int nFirst, int nCount, int nThinkMs, int nRampMs, CResults& results) {
    // The first WebSocket of a thread readies the network stack (its proxy,
    // its socket backend): a second and more. One to a path the server
    // turns away does it before any clock runs.
    {
        QWebSocket warm(strOrigin);
        QEventLoop wait;
        QObject::connect(&warm, &QWebSocket::disconnected, &wait, &QEventLoop::quit);
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        warm.open(QUrl(url.toString().replace("/session", "/warm-up")));
        wait.exec();
    }
    std::vector<std::unique_ptr<CClient>> clients;
    int nDone = 0;
    QEventLoop loop;
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        auto client = std::make_unique<CClient>(strOrigin);
        CClient* p = client.get();
        QObject::connect(&p->socket, &QWebSocket::textMessageReceived, [&, p](const QString& str) {
            if (!str.startsWith("{\"dialog\":")) return;
            const double ms = p->timer.nsecsElapsed() / 1e6;
            if (p->bStarted) {
                ++g_nAnswers;
                const QString& strCommand = script[p->nNext - 1];
                results.listAnswers.push_back(ms);
                results.mapByCommand[strCommand.section('"', 1, 1)].push_back(ms);
                if (!strCommand.startsWith("[\"print")) results.listInteractive.push_back(ms);
            } else {
                results.listStarts.push_back(ms);
            }
            p->bStarted = true;
            if (str.contains("{\"error\":")) p->bFailed = true;
            if (str.startsWith("{\"dialog\":null") || p->nNext >= script.size()) return;
            QTimer::singleShot(nThinkMs, &p->socket, [p, &script] {
                p->timer.start();
                p->socket.sendTextMessage(script[p->nNext++]);
            });
        });
        QObject::connect(&p->socket, &QWebSocket::disconnected, [&, p] {
            if (p->bDone) return;
            p->bDone = true;
            ++nDone;
            if (p->nNext < script.size() || p->bFailed) ++results.nErrors;
            if (nDone == nCount) loop.quit();
        });
        QTimer::singleShot(nRampMs * i / kConsultations, &p->socket, [p, url] {
            p->timer.start();
            p->socket.open(url);
        });
        clients.push_back(std::move(client));
    }
    // Waits in the event loop, which sleeps until a client has something to
    // do: a loop that polled would take the cores the server and its
    // sessions are measured on.
    QTimer::singleShot(kMaxMs, &loop, &QEventLoop::quit);
    if (nDone < nCount) loop.exec();
    results.nErrors += nCount - nDone;
}

void BM_TwoHundredConsultations(benchmark::State& state) {
    const QStringList script = ReadScript();
    if (script.isEmpty()) {
        g_bFailed = true;
        state.SkipWithError("the consultation's script could not be read");
        return;
    }
    const int nThinkMs = static_cast<int>(state.range(0));
    const int nRampMs = static_cast<int>(state.range(1));
    constexpr int kThreads = 8;
    for (auto _ : state) {
        QProcess server;
        server.start(FULBEX_WEB, {"--listen", "127.0.0.1:0", "--data", FULBEX_RUN_DIR, "--today",
                                  "18/12/2026", "--commands-per-second", "1000"});
        const bool bStarted = server.waitForReadyRead(10000);
        const QByteArray line = server.readLine().trimmed();
        if (!bStarted || !line.contains("http://")) {
            g_bFailed = true;
            state.SkipWithError("fulbex-web did not start");
            server.kill();
            server.waitForFinished(5000);
            break;
        }
        const QString strOrigin = QString::fromUtf8(line.mid(line.indexOf("http://"))).chopped(1);
        const QUrl url(QString(strOrigin).replace("http://", "ws://") + "/session");

        std::vector<CResults> perThread(kThreads);
        g_nAnswers = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        QElapsedTimer wall;
        wall.start();
        for (int t = 0; t < kThreads; ++t) {
            const int nCount = kConsultations / kThreads;
            threads.emplace_back(QThread::create([&, t, nCount] {
                PlayClients(url, strOrigin, script, t * nCount, nCount, nThinkMs, nRampMs, perThread[t]);
            }));
            threads.back()->start();
        }
        // Memory is read once, half way through, when every consultation runs
        // (reading it costs the kernel a walk of each session's pages).
        const qint64 nServer = server.processId();
        const std::size_t nHalf = static_cast<std::size_t>(kConsultations) * script.size() / 2;
        while (g_nAnswers < nHalf && wall.elapsed() < kMaxMs &&
               std::any_of(threads.begin(), threads.end(), [](auto& t) { return t->isRunning(); })) {
            QThread::msleep(10);
        }
        const long nPss = TreePss(nServer);
        for (auto& thread : threads) thread->wait();
        state.SetIterationTime(wall.elapsed() / 1000.0);

        CResults all;
        for (auto& r : perThread) {
            all.listAnswers.insert(all.listAnswers.end(), r.listAnswers.begin(), r.listAnswers.end());
            all.listStarts.insert(all.listStarts.end(), r.listStarts.begin(), r.listStarts.end());
            all.listInteractive.insert(all.listInteractive.end(), r.listInteractive.begin(), r.listInteractive.end());
            for (auto& [strName, values] : r.mapByCommand) {
                auto& into = all.mapByCommand[strName];
                into.insert(into.end(), values.begin(), values.end());
            }
            all.nErrors += r.nErrors;
        }
        state.counters["commands"] = static_cast<double>(all.listAnswers.size());
        state.counters["p50_ms"] = Percentile(all.listAnswers, 0.50);
        state.counters["p99_ms"] = Percentile(all.listAnswers, 0.99);
        state.counters["p99_ms_but_print"] = Percentile(all.listInteractive, 0.99);
        state.counters["start_p50_ms"] = Percentile(all.listStarts, 0.50);
        state.counters["start_p99_ms"] = Percentile(all.listStarts, 0.99);
        state.counters["errors"] = all.nErrors;
        state.counters["MB_per_consultation"] = nPss / 1024.0 / kConsultations;
        for (const auto& [strName, values] : all.mapByCommand) {
            if (strName != "print" && state.range(0) == 0) continue;  // a stress: the whole is enough
            state.counters[(strName + "_p50_ms").toStdString()] = Percentile(values, 0.50);
            state.counters[(strName + "_p99_ms").toStdString()] = Percentile(values, 0.99);
        }
        server.terminate();
        server.waitForFinished(5000);
        if (all.nErrors > 0) {
            g_bFailed = true;
            state.SkipWithError("a consultation failed: the goals ask for none");
            break;
        }
        // A figure of no answered command would read as a goal met.
        if (all.listAnswers.empty()) {
            g_bFailed = true;
            state.SkipWithError("no command was answered: the figures measure no work");
            break;
        }
    }
}
BENCHMARK(BM_TwoHundredConsultations)->Args({0, 0})->Args({100, 0})->Args({100, 1000})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Loopback only: asking after the system's proxy for every socket would
    // cost the clients more than the server takes to answer.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_bFailed ? 1 : 0;
}
