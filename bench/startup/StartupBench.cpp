// Wall time from exec until a program's first window has been painted, offscreen:
// fulbex on the sample run folder beside a minimal Qt program that shows one dialog.
// Each child writes one line to stdout once its window's first frame is painted
// (the same probe, platform/qt/FirstFrameProbe.h, in both); the clock stops when that
// line arrives, so the child's teardown is not counted. fulbex's figure carries
// "vs_minimal", its time over the minimal dialog's, the two started in turn within
// the same iterations so that both meet the same load.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program once in its folder; gives the seconds to its first line, or < 0.
double SecondsToFirstShow(const std::string& strExe, const std::string& strDir,
                          const std::vector<std::string>& listArgs) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addchdir_np(&actions, strDir.c_str());

    std::vector<std::string> listEnv;
    for (char** p = environ; *p != nullptr; ++p) {
        if (std::string(*p).rfind("QT_QPA_PLATFORM=", 0) != 0) {
            listEnv.emplace_back(*p);
        }
    }
    listEnv.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> argv{const_cast<char*>(strExe.c_str())};
    for (const auto& str : listArgs) {
        argv.push_back(const_cast<char*>(str.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& str : listEnv) {
        envp.push_back(str.data());
    }
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int nSpawn =
        posix_spawn(&pid, strExe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (nSpawn != 0) {
        close(fds[0]);
        return -1;
    }
    std::string strLine;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') {
        strLine += ch;
    }
    const auto stop = std::chrono::steady_clock::now();
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    if (strLine != "shown" || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(stop - start).count();
}

void RunChild(benchmark::State& state, const std::string& strExe,
              const std::vector<std::string>& listArgs) {
    for (auto _ : state) {
        const double dSeconds = SecondsToFirstShow(strExe, FULBEX_RUN_DIR, listArgs);
        if (dSeconds < 0) {
            state.SkipWithError("the program did not report its first frame");
            break;
        }
        state.SetIterationTime(dSeconds);
    }
}

void BM_MinimalQtDialog(benchmark::State& state) {
    RunChild(state, MINIMAL_DIALOG_EXE, {});
}

void BM_FulbexMainScreen(benchmark::State& state) {
    double dFulbex = 0;
    double dMinimal = 0;
    for (auto _ : state) {
        const double dSeconds =
            SecondsToFirstShow(FULBEX_EXE, FULBEX_RUN_DIR, {"--quit-after-show"});
        state.PauseTiming();
        const double dYardstick = SecondsToFirstShow(MINIMAL_DIALOG_EXE, FULBEX_RUN_DIR, {});
        state.ResumeTiming();
        if (dSeconds < 0 || dYardstick < 0) {
            state.SkipWithError("a program did not report its first frame");
            break;
        }
        state.SetIterationTime(dSeconds);
        dFulbex += dSeconds;
        dMinimal += dYardstick;
    }
    if (dMinimal > 0)
        state.counters["vs_minimal"] = dFulbex / dMinimal;
}

}  // namespace

BENCHMARK(BM_MinimalQtDialog)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FulbexMainScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
