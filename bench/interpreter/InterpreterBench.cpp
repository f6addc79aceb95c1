// ns per EvalCondition on typical translated conditions, beside Tcl 8.6's
// Tcl_ExprObj on the same expressions (a new string object per call, and one
// object reused so that Tcl keeps its compiled form), with heap allocations
// per evaluation. The summary prints the geometric means of the speed-ups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Tcl80.h"

#ifdef FULBEX_BENCH_WITH_TCL
#include <tcl.h>
#endif

namespace {

// Each benchmark checks its result against nExpected, so a wrong or failing evaluation is reported
// as an error instead of passing as a fast time.
struct CCase {
    const char* strName;
    std::string strOurs;  // Windows-1256, as the engine hands it over
    std::string strTcl;   // the same expression in UTF-8, Tcl's own encoding
    int nExpected;
};

// Built once and never altered afterwards: main registers pointers to the elements, and the
// benchmarks read through them long after registration. Adding to the vector later could move the
// elements and leave those pointers dangling.
const std::vector<CCase>& Cases() {
    static const std::vector<CCase> cases = {
        {"ArabicClauses",
         "\"\xD0\xC8\xE6\xE1\"==\"\xD0\xC8\xE6\xE1\"&&"
         "\"\xC7\xD5\xDD\xD1\xC7\xD1\x20\xC7\xE1\xC3\xE6\xD1\xC7\xDE\"!="
         "\"\xCA\xC8\xDE\xDA\"&&\"\xCC\xD0\xE6\xD1\"!=\"\xD3\xC7\xDE\"",
         "\"ذبول\"==\"ذبول\"&&\"اصفرار الأوراق\"!=\"تبقع\"&&\"جذور\"!=\"ساق\"", 1},
        {"DecidedTrue", "1==1", "1==1", 1},
        {"DecidedFalse", "1>1", "1>1", 0},
        {"DecidedClauses", "1>1||1==1&&1==1", "1>1||1==1&&1==1", 1},
        {"DayArithmetic", "21518-21400>=30&&21518-21400<=150", "21518-21400>=30&&21518-21400<=150",
         1},
        {"RealComparison", "45.5>30.25&&12.75<=13.0", "45.5>30.25&&12.75<=13.0", 1},
    };
    return cases;
}

// nBefore must be read right before the timed loop. The library divides the difference by the
// iteration count, so 3000 allocations over 1000 iterations are shown as 3.
void ReportAllocations(benchmark::State& state, std::uint64_t nBefore) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - nBefore),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_Ours(benchmark::State& state, const CCase* pCase) {
    CTcl80 tcl;
    // This check also serves as a first run: it comes before the counter is read, so that whatever
    // the interpreter allocates on its first call stays out of the average.
    if (tcl.EvalCondition(pCase->strOurs) != pCase->nExpected)
        state.SkipWithError("wrong result");
    std::uint64_t nBefore = AllocationCount();
    for (auto _ : state) {
        // Without DoNotOptimize the unused result would let the compiler drop work from the loop.
        benchmark::DoNotOptimize(tcl.EvalCondition(pCase->strOurs));
    }
    ReportAllocations(state, nBefore);
}

#ifdef FULBEX_BENCH_WITH_TCL
Tcl_Interp* TclInterp() {
    // One interpreter serves both Tcl benchmarks and lives until the process ends.
    // Tcl_FindExecutable sets up the Tcl library and so has to run before the interpreter is
    // created.
    static Tcl_Interp* pInterp = [] {
        Tcl_FindExecutable(nullptr);
        return Tcl_CreateInterp();
    }();
    return pInterp;
}

// The caller must hold a reference to pExpression during the call. An expression that Tcl rejects
// gives 0, the same value as a false one.
int TclEval(Tcl_Obj* pExpression) {
    Tcl_Obj* pResult = nullptr;
    int nValue = 0;
    if (Tcl_ExprObj(TclInterp(), pExpression, &pResult) == TCL_OK) {
        Tcl_GetIntFromObj(nullptr, pResult, &nValue);
        // Tcl_ExprObj hands over its result with a reference already counted for the caller, which
        // is dropped here; otherwise each evaluation would leak an object.
        Tcl_DecrRefCount(pResult);
    }
    return nValue;
}

void BM_TclNew(benchmark::State& state, const CCase* pCase) {
    std::uint64_t nBefore = AllocationCount();
    int nLast = -1;
    for (auto _ : state) {
        // A fresh object has no compiled form, so every iteration pays for parsing and compiling
        // as well as for making and freeing the object.
        Tcl_Obj* pExpression =
            Tcl_NewStringObj(pCase->strTcl.data(), static_cast<int>(pCase->strTcl.size()));
        // A new object starts with a count of zero. Taking a reference makes the later decrement
        // bring the count back to zero and free it.
        Tcl_IncrRefCount(pExpression);
        nLast = TclEval(pExpression);
        Tcl_DecrRefCount(pExpression);
    }
    ReportAllocations(state, nBefore);
    if (nLast != pCase->nExpected)
        state.SkipWithError("wrong result");
}

void BM_TclReused(benchmark::State& state, const CCase* pCase) {
    Tcl_Obj* pExpression =
        Tcl_NewStringObj(pCase->strTcl.data(), static_cast<int>(pCase->strTcl.size()));
    Tcl_IncrRefCount(pExpression);
    // The first evaluation leaves the compiled form in the object. It runs before the counter is
    // read, so the loop measures evaluation alone.
    int nLast = TclEval(pExpression);
    std::uint64_t nBefore = AllocationCount();
    for (auto _ : state) nLast = TclEval(pExpression);
    ReportAllocations(state, nBefore);
    Tcl_DecrRefCount(pExpression);
    if (nLast != pCase->nExpected)
        state.SkipWithError("wrong result");
}
#endif

// Keeps each run's time so that the summary can compare the three columns.
class CSummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as the mean or the median of repetitions are left out; of several
            // repetitions under one name, the last one stays in the map.
            if (run.run_type == Run::RT_Iteration)
                m_mapTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        // Passing the runs on keeps the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
#ifdef FULBEX_BENCH_WITH_TCL
        double logNew = 0.0;
        double logReused = 0.0;
        int n = 0;
        std::printf("\n%-16s %10s %10s %12s %9s %12s\n", "condition", "ours ns", "Tcl new",
                    "speed-up", "Tcl reused", "speed-up");
        for (const CCase& c : Cases()) {
            auto ours = m_mapTimes.find(std::string("Ours/") + c.strName);
            auto tclNew = m_mapTimes.find(std::string("TclNew/") + c.strName);
            auto tclReused = m_mapTimes.find(std::string("TclReused/") + c.strName);
            // A filter on the command line can leave out any of the three runs. Such a condition
            // is skipped, and n counts only those with a full set.
            if (ours == m_mapTimes.end() || tclNew == m_mapTimes.end() ||
                tclReused == m_mapTimes.end())
                continue;
            double rNew = tclNew->second / ours->second;
            double rReused = tclReused->second / ours->second;
            std::printf("%-16s %10.1f %10.1f %11.1fx %9.1f %11.1fx\n", c.strName, ours->second,
                        tclNew->second, rNew, tclReused->second, rReused);
            // Adding logarithms and taking exp of their mean gives the geometric mean: speed-ups
            // of 10 and 40 give 20, where a plain average would give 25.
            logNew += std::log(rNew);
            logReused += std::log(rReused);
            ++n;
        }
        if (n > 0)
            std::printf(
                "geometric mean: %.1fx faster than Tcl on new objects (goal 20x), %.1fx on reused "
                "ones (goal 2x)\n",
                std::exp(logNew / n), std::exp(logReused / n));
#endif
    }

  private:
    std::map<std::string, double> m_mapTimes;
};

}  // namespace

int main(int argc, char** argv) {
    for (const CCase& c : Cases()) {
        // The prefixes here and in PrintSummary must agree, since the summary finds its times by
        // these full names.
        benchmark::RegisterBenchmark((std::string("Ours/") + c.strName).c_str(), BM_Ours, &c);
#ifdef FULBEX_BENCH_WITH_TCL
        benchmark::RegisterBenchmark((std::string("TclNew/") + c.strName).c_str(), BM_TclNew, &c);
        benchmark::RegisterBenchmark((std::string("TclReused/") + c.strName).c_str(), BM_TclReused,
                                     &c);
#endif
    }
    benchmark::Initialize(&argc, argv);
    CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
