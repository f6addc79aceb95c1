// fulbex-web: the consultation in a browser. Serves the page and runs one
// `fulbex-kb session` per browser tab (CConsultation).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "web/BoundedTcpServer.h"
#include "web/WebOptions.h"
#include "web/WebServer.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitCannotStart = 2;
constexpr int kMinListenBacklog = 128;

// fulbex-kb beside this program (installed), or in the build tree's tools/.
QString FindSessionTool(const CWebOptions& options) {
    if (!options.strSessionTool.isEmpty()) {
        return options.strSessionTool;
    }
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& strPath : {here.filePath("fulbex-kb"), here.filePath("../tools/fulbex-kb")}) {
        if (QFileInfo(strPath).isExecutable()) {
            return QFileInfo(strPath).canonicalFilePath();
        }
    }
    return {};
}

// SIGTERM and SIGINT end the event loop through a socket pair (a signal
// handler may do little more than write), so that every consultation is
// ended, its process stopped and its folder removed before the server exits.
int g_nSignalSocket = -1;

void OnStopSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_nSignalSocket, &c, 1);
}

void StopOnSignals(QCoreApplication& app) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        return;
    }
    g_nSignalSocket = sockets[0];
    auto* pNotifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, &app);
    QObject::connect(pNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args == QStringList{"--help"}) {
        std::fputs(CWebOptions::Usage(), stdout);
        return 0;
    }
    CWebOptions options;
    QString strError;
    if (!options.Parse(args, strError)) {
        std::fprintf(stderr, "fulbex-web: %s\n%s", qPrintable(strError), CWebOptions::Usage());
        return kExitUsage;
    }
    if (!QFileInfo(QDir(options.strDataDir).filePath("Fulbex.KB")).isReadable()) {
        std::fprintf(stderr, "fulbex-web: no Fulbex.KB in %s\n", qPrintable(options.strDataDir));
        return kExitCannotStart;
    }
    options.strDataDir = QFileInfo(options.strDataDir).absoluteFilePath();
    options.ChooseScratchDir();
    const QString strTool = FindSessionTool(options);
    if (strTool.isEmpty()) {
        std::fputs("fulbex-web: fulbex-kb not found beside this program\n", stderr);
        return kExitCannotStart;
    }
    // A browser that goes away mid-write must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    // Each consultation holds a socket and three pipes: take all the files allowed.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    CWebServer server(options, strTool);
    // Bounds what each browser connection may send before its answer.
    auto* pTcp = new CBoundedTcpServer({}, &server);
    // Room in the kernel's queue for every consultation opening at the same
    // moment: a connection the queue drops is retried by the browser only
    // after a second.
    pTcp->setListenBacklogSize(std::max(kMinListenBacklog, options.nMaxConsultations + 64));
    if (!pTcp->listen(options.address, options.nPort)) {
        std::fprintf(stderr, "fulbex-web: cannot listen on %s:%u: %s\n",
                     qPrintable(options.address.toString()), options.nPort,
                     qPrintable(pTcp->errorString()));
        return kExitCannotStart;
    }
    server.bind(pTcp);
    const QString strHost = options.address.protocol() == QAbstractSocket::IPv6Protocol
                                ? "[" + options.address.toString() + "]"
                                : options.address.toString();
    std::printf("fulbex-web: listening on http://%s:%u/\n", qPrintable(strHost),
                pTcp->serverPort());
    std::fflush(stdout);
    StopOnSignals(app);
    return app.exec();
}
