// Loading a large knowledge base from memory, against the floor of a bare prefix walk.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#include "GeneratedKb.h"
#include "PrefixWalk.h"
#include "kb/ZenkorDoc.h"

// Heap accounting for the peak-memory counter: every allocation of the program goes
// through here, but is only counted while g_bCounting is set (outside the timed loads,
// so that the accounting costs the timing nothing). The benchmark is single-threaded.
namespace {
bool g_bCounting = false;
std::size_t g_nHeapBytes = 0;
std::size_t g_nHeapPeak = 0;

void* Allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    if (g_bCounting) {
        g_nHeapBytes += malloc_usable_size(p);
        g_nHeapPeak = std::max(g_nHeapPeak, g_nHeapBytes);
    }
    return p;
}
void Release(void* p) {
    if (p == nullptr)
        return;
    if (g_bCounting)
        g_nHeapBytes -= std::min(g_nHeapBytes, malloc_usable_size(p));
    std::free(p);
}

// The peak heap that one load of the bytes takes, beyond what was in use before.
std::size_t PeakHeapOfOneLoad(const std::vector<std::uint8_t>& bytes) {
    g_nHeapBytes = 0;
    g_nHeapPeak = 0;
    g_bCounting = true;
    {
        CZenkorDoc doc;
        doc.OpenFromBytes(bytes, "generated.KB");
    }
    g_bCounting = false;
    return g_nHeapPeak;
}
}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

// The generator's document is never released: freeing it would leave the parent's heap
// full of free chunks that the cold-heap loads would then be served from.
const std::vector<std::uint8_t>& Bytes() {
    static const std::vector<std::uint8_t> bytes = GenerateLargeKb(*new CZenkorDoc);
    return bytes;
}

// One load in a child process, as the program loads at start-up: into a heap that has
// not held a knowledge base before. Returns the seconds the load took, or a negative
// number when it failed.
double TimeOneFreshLoad() {
    const auto& bytes = Bytes();
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        auto* pDoc = new CZenkorDoc;  // released with the process
        auto start = std::chrono::steady_clock::now();
        bool bOk = pDoc->OpenFromBytes(bytes, "generated.KB");
        double nSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!bOk)
            nSeconds = -1;
        ssize_t nWritten = ::write(fds[1], &nSeconds, sizeof nSeconds);
        ::_exit(nWritten == sizeof nSeconds ? 0 : 1);
    }
    ::close(fds[1]);
    double nSeconds = -1;
    if (pid < 0 || ::read(fds[0], &nSeconds, sizeof nSeconds) != sizeof nSeconds)
        nSeconds = -1;
    ::close(fds[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return nSeconds;
}

// The fastest prefix walk of the bytes, in seconds, measured on the spot for the ratio
// counter. Fastest runs on both sides keep other processes of a shared machine out of
// the ratio.
double FastestWalkSeconds() {
    const auto& bytes = Bytes();
    double nBest = 1e30;
    auto start = std::chrono::steady_clock::now();
    do {
        auto runStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WalkPrefixes(bytes));
        nBest = std::min(
            nBest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count());
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500));
    return nBest;
}

void BM_PrefixWalk(benchmark::State& state) {
    const auto& bytes = Bytes();
    long nTexts = 0;
    for (auto _ : state) {
        nTexts = WalkPrefixes(bytes);
        benchmark::DoNotOptimize(nTexts);
    }
    if (nTexts < 0)
        state.SkipWithError("the generated file does not walk");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["texts"] = double(nTexts);
}
BENCHMARK(BM_PrefixWalk)->Unit(benchmark::kMillisecond);

// Loading into a document whose previous contents were released (untimed) before each
// iteration; the measure the goal is set in. Also measures the peak heap of one load.
void BM_LoadKnowledgeBase(benchmark::State& state) {
    const auto& bytes = Bytes();
    CZenkorDoc doc;
    double nFastest = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        doc.DeleteContents();
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        bool bOk = doc.OpenFromBytes(bytes, "generated.KB");
        nFastest = std::min(
            nFastest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        if (!bOk) {
            state.SkipWithError("the generated file does not load");
            break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["concepts"] = double(doc.m_mapConcepts.GetCount());
    doc.DeleteContents();
    // Heap the loaded document takes at its peak, per byte of file (the file's own
    // bytes, already in memory, not counted).
    state.counters["peak_heap_per_file_byte"] =
        double(PeakHeapOfOneLoad(bytes)) / double(bytes.size());
    state.counters["vs_floor"] = FastestWalkSeconds() / nFastest;
}
BENCHMARK(BM_LoadKnowledgeBase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first load of a process, as at the program's start-up: a child process per
// iteration loads into a heap that has never held a knowledge base, so every page the
// document takes is faulted in during the load (costly on virtual machines).
void BM_LoadKnowledgeBaseColdHeap(benchmark::State& state) {
    const auto& bytes = Bytes();
    double nFastest = 1e30;
    for (auto _ : state) {
        double nSeconds = TimeOneFreshLoad();
        if (nSeconds < 0) {
            state.SkipWithError("the generated file does not load");
            break;
        }
        state.SetIterationTime(nSeconds);
        nFastest = std::min(nFastest, nSeconds);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    // Loading throughput over the floor's, fastest runs of both in this run; the goal is
    // >= 1/8.
    state.counters["vs_floor"] = FastestWalkSeconds() / nFastest;
}
BENCHMARK(BM_LoadKnowledgeBaseColdHeap)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
