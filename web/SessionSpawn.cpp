#include "web/SessionSpawn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The server's environment with the offscreen platform for the PDF writer,
// made once: it does not change while the server runs.
const std::vector<std::string>& SessionEnvironment() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> env;
        for (char** p = environ; *p != nullptr; ++p) {
            if (std::strncmp(*p, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*p);
        }
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
        return env;
    }();
    return list;
}

std::vector<char*> Pointers(std::vector<std::string>& list) {
    std::vector<char*> pointers;
    for (std::string& str : list) pointers.push_back(str.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseFd(int& nFd) {
    if (nFd >= 0) {
        ::close(nFd);
        nFd = -1;
    }
}

// The process in strFolder with its pipes, or false with nothing running.
bool Spawn(const CSpawnRequest& request, const std::string& strFolder, CSpawned& spawned) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    std::vector<std::string> args{request.strTool.toStdString()};
    for (const QString& str : request.args) args.push_back(str.toStdString());
    std::vector<std::string> env = SessionEnvironment();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, strFolder.c_str());
    // The server ignores SIGPIPE and may block signals; the session starts as
    // any program does.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    pid_t nPid = -1;
    const int nError = ::posix_spawnp(&nPid, args[0].c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(out[1]);
    if (nError != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    spawned.nPid = nPid;
    spawned.nIn = in[1];
    spawned.nOut = out[0];
    ::fcntl(spawned.nIn, F_SETFL, O_NONBLOCK);
    ::fcntl(spawned.nOut, F_SETFL, O_NONBLOCK);
    spawned.nPidFd = static_cast<int>(::syscall(SYS_pidfd_open, nPid, 0));
    return true;
}

}  // namespace

CSpawned SpawnSession(const CSpawnRequest& request) {
    CSpawned spawned;
    QTemporaryDir dir(QDir(request.strScratchDir).filePath("fulbex-web-XXXXXX"));
    // The session reads and never writes its knowledge base, but it gets copies
    // all the same: the data files are nobody's to change from a browser.
    const QDir data(request.strDataDir);
    bool bReady = dir.isValid();
    for (const char* strName : {"Fulbex.KB", "Fulbex_WM.KB"}) {
        bReady = bReady && QFile::copy(data.filePath(strName), dir.filePath(strName));
    }
    if (!bReady) {
        return spawned;  // the folder goes with dir
    }
    for (const char* strName : {"image", "help"}) {
        QFile::link(QFileInfo(data.filePath(strName)).absoluteFilePath(), dir.filePath(strName));
    }
    if (!Spawn(request, QFile::encodeName(dir.path()).toStdString(), spawned)) {
        return spawned;
    }
    dir.setAutoRemove(false);
    spawned.strFolder = dir.path();
    spawned.bOk = true;
    return spawned;
}

void DiscardSpawned(CSpawned& spawned) {
    if (spawned.nPid > 0) {
        ::kill(spawned.nPid, SIGKILL);
        // Killed: the wait is for the kernel to take it down, not for the session.
        while (::waitpid(spawned.nPid, nullptr, 0) < 0 && errno == EINTR) {
        }
        spawned.nPid = -1;
    }
    CloseFd(spawned.nIn);
    CloseFd(spawned.nOut);
    CloseFd(spawned.nPidFd);
    if (!spawned.strFolder.isEmpty()) {
        QDir(spawned.strFolder).removeRecursively();
        spawned.strFolder.clear();
    }
    spawned.bOk = false;
}
