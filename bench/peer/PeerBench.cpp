// Our engine side by side with CLIPS on one generated rule base
// (PeerRuleBase.h), in the same process and with the same clock, printing
// ours / CLIPS for each measure with the rules each side fired.
//
// Our side fires, in a repeated run, only the rules a change reaches
// (IncrementalRun.h). The full evaluation runs on a view with repeated runs
// switched off, so that every rule fires each time: with them on, the same
// symptoms in a new working memory would be a repeated run that fires nothing.
//
// Measures (median of 5 runs; a run repeats a step until 20 ms of it pass):
//  - full evaluation: a new working memory, 1,000 assignments, the inference
//    with every rule fired; CLIPS: reset, 1,000 facts made and asserted, run;
//  - first run: the same with repeated runs on and no record yet, the run
//    that records what every rule read and stored (against CLIPS's full
//    evaluation);
//  - one symptom changed, conclusions refreshed: one slot's value changed, the
//    conclusion slot removed, the inference run; CLIPS: the fact retracted, the
//    new one made and asserted, run;
//  - opening the knowledge base from its stored bytes into a new document;
//    CLIPS: its binary load into a new environment (making and destroying
//    either is not measured).
// CLIPS's facts are made and their fields put through its C API, never parsed
// from text while measured. "fired": the rules a step fired, on average (ours:
// rules whose condition was evaluated, "held" those that concluded; CLIPS:
// activations fired). After every step, untimed, each side's conclusions are
// compared with those the rules imply (so with each other's); a difference,
// or an inference step of ours that fired nothing, ends the program with a
// failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FiringCount.h"
#include "PeerRuleBase.h"
#include "engine/Engine.h"
#include "engine/FiringObserver.h"
#include "engine/InterpreterView.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/StringList.h"
#include "kb/ZenkorDoc.h"

#ifdef FULBEX_PEER_CLIPS
#include "ClipsSide.h"
#endif

using namespace PeerRuleBase;

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct CFigure {
    double ms = 0;     // median over the runs, per step
    double fired = 0;  // rules fired per step, over every step
};

// `prepare` runs untimed before each step, `check` untimed after it; `step`
// returns the rules it fired.
CFigure Measure(const std::function<void()>& prepare, const std::function<long long()>& step,
                const std::function<void()>& check) {
    std::vector<double> runs;
    long long nFired = 0;
    long long nSteps = 0;
    for (int nRun = 0; nRun < 5; ++nRun) {
        std::chrono::steady_clock::duration total{};
        int nRunSteps = 0;
        while (nRunSteps == 0 || Milliseconds(total) < 20.0) {
            prepare();
            auto start = std::chrono::steady_clock::now();
            nFired += step();
            total += std::chrono::steady_clock::now() - start;
            check();
            ++nRunSteps;
        }
        nSteps += nRunSteps;
        runs.push_back(Milliseconds(total) / nRunSteps);
    }
    std::sort(runs.begin(), runs.end());
    return {runs[2], static_cast<double>(nFired) / static_cast<double>(nSteps)};
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_peer: %s\n", what.c_str());
    std::exit(1);
}

std::string Join(const std::set<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "" : " ") + value;
    return text;
}

// Fails unless `side` concluded what the rules imply.
void Compare(const char* side, int nRules, bool bFlipped, const std::set<std::string>& found) {
    static std::set<std::string> expected[2];
    static int nExpectedRules = 0;
    if (nExpectedRules != nRules) {
        expected[0] = Expected(nRules, false);
        expected[1] = Expected(nRules, true);
        nExpectedRules = nRules;
    }
    if (found != expected[bFlipped ? 1 : 0])
        Fail(std::string(side) + " concluded {" + Join(found) + "} where the rules imply {" +
             Join(expected[bFlipped ? 1 : 0]) + "} (" + std::to_string(nRules) + " rules" +
             (bFlipped ? ", symptom changed)" : ")"));
}

std::vector<std::uint8_t> OurKnowledgeBase(int nRules) {
    CZenkorDoc doc;
    for (int c = 0; c < kSlots / 10; ++c) {
        CConcept* pConcept = doc.MakeObject<CConcept>();
        pConcept->m_strName = Concept(c * 10);
        for (int p = 0; p < 10; ++p) {
            CProperty* pProperty = doc.MakeObject<CProperty>();
            pProperty->m_strName = Property(p);
            doc.ChangeKnowledgeBase(
                [&](CKbChange& change) { change.SetPropertyType(*pProperty, "nominal"); });
            pConcept->m_mapProperties.SetAt(pProperty->m_strName, pProperty);
        }
        doc.m_mapConcepts.SetAt(pConcept->m_strName, pConcept);
    }
    CConcept* pDiagnosis = doc.MakeObject<CConcept>();
    pDiagnosis->m_strName = "diagnosis";
    CProperty* pSuspected = doc.MakeObject<CProperty>();
    pSuspected->m_strName = "suspected";
    doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetPropertyType(*pSuspected, "Multi-Value"); });
    pDiagnosis->m_mapProperties.SetAt("suspected", pSuspected);
    doc.m_mapConcepts.SetAt("diagnosis", pDiagnosis);

    CCluster* pCluster = doc.MakeObject<CCluster>();
    pCluster->m_strName = "pridect";
    for (int r = 0; r < nRules; ++r) {
        CRule* pRule = doc.MakeObject<CRule>();
        pRule->m_strName = "r" + std::to_string(r);
        int a = SlotA(r);
        int b = SlotB(r);
        doc.ChangeKnowledgeBase([&](CKbChange& change) {
            change.SetCondition(*pRule, "@" + Concept(a) + "." + Property(a) + "==\"" +
                                            Value(ValueOf(a)) + "\" && @" + Concept(b) + "." +
                                            Property(b) + "==\"" + Value(ComparedB(r)) + "\"");
        });
        doc.ChangeKnowledgeBase([&](CKbChange& change) {
            change.SetAction(*pRule, "@diagnosis.suspected=\"" + Conclusion(r) + "\";");
        });
        pCluster->m_mapRules.SetAt(pRule->m_strName, pRule);
    }
    doc.m_mapClusters.SetAt("pridect", pCluster);
    CInference* pInference = doc.MakeObject<CInference>();
    pInference->m_listClusters.AddTail("pridect");
    doc.m_mapInferences.SetAt("pridect", pInference);
    return doc.StoreToBytes();
}

// The names every step assigns, made once so that neither side builds text
// while measured.
struct CNames {
    CNames() {
        for (int k = 0; k < kSlots; ++k) {
            m_concepts.push_back(Concept(k));
            m_properties.push_back(Property(k));
        }
        for (int v = 0; v < kValues; ++v) m_values.push_back(Value(v));
    }
    std::vector<std::string> m_concepts, m_properties, m_values;
};

class COurSide {
  public:
    enum class ERuns { Plain, Repeated };

    COurSide(const std::vector<std::uint8_t>& bytes, const CNames& names, ERuns nRuns)
        : m_bytes(bytes), m_names(names) {
        m_doc.OpenFromBytes(m_bytes, "peer.KB");
        m_doc.AddView(&m_view);
        m_view.GetIncrementalRuns().SetEnabled(nRuns == ERuns::Repeated);
        if (nRuns == ERuns::Plain)
            m_view.SetFiringObserver(&m_count);
    }

    // Returns the rules fired.
    long long FullEvaluation() {
        m_count = {};
        m_doc.NewWorkingMemory();
        for (int k = 0; k < kSlots; ++k)
            AssignValue(m_doc, m_names.m_concepts[k], m_names.m_properties[k],
                        m_names.m_values[ValueOf(k)]);
        RunInference(m_doc, "pridect");
        m_bFlipped = false;
        return Fired();
    }
    long long ChangeSymptom() {
        m_bFlipped = !m_bFlipped;
        AssignValue(m_doc, m_names.m_concepts[kChangedSlot], m_names.m_properties[kChangedSlot],
                    m_names.m_values[ChangedValue(m_bFlipped)]);
        RemoveValues(m_doc, "diagnosis", "suspected");
        RunInference(m_doc, "pridect");
        return Fired();
    }
    // Before a step that must be a first run.
    void ForgetRecords() { m_view.GetIncrementalRuns().Clear(); }
    bool IsFlipped() const { return m_bFlipped; }
    long long Held() const { return static_cast<long long>(m_count.m_nHeld); }

    std::set<std::string> Conclusions() {
        CStringList values;
        GetValues(m_doc, "diagnosis", "suspected", values);
        return {values.begin(), values.end()};
    }

    void PrepareOpen() { m_pOpened = std::make_unique<CZenkorDoc>(); }
    bool Open() { return m_pOpened->OpenFromBytes(m_bytes, "peer.KB"); }
    int OpenedRules() const {
        CCluster* pCluster = nullptr;
        return m_pOpened->m_mapClusters.Lookup("pridect", pCluster)
                   ? static_cast<int>(pCluster->m_mapRules.GetCount())
                   : 0;
    }

  private:
    long long Fired() {
        return m_view.GetIncrementalRuns().IsEnabled()
                   ? static_cast<long long>(m_view.GetIncrementalRuns().GetLastFirings())
                   : static_cast<long long>(m_count.m_nFired);
    }

    const std::vector<std::uint8_t>& m_bytes;
    const CNames& m_names;
    CZenkorDoc m_doc;
    CInterpreterView m_view;
    CFiringCount m_count;
    std::unique_ptr<CZenkorDoc> m_pOpened;
    bool m_bFlipped = false;
};

// Fails where an inference step of ours fired no rule: its figure would time nothing.
void RequireFirings(const char* what, int nRules, const CFigure& figure) {
    if (figure.fired <= 0)
        Fail(std::string("our ") + what + " fired no rule at " + std::to_string(nRules) +
             " rules: the figure measures no work");
}

void PrintHeader() {
#ifdef FULBEX_PEER_CLIPS
    std::printf(
        "bench_peer: ours / CLIPS 6.30 (its C library, facts made through its API, same process "
        "and clock), median of 5 runs, ms per step; conclusions compared after every step\n");
#else
    std::printf(
        "bench_peer: ours only, CLIPS is not installed (scripts/install-deps --bench), "
        "median of 5 runs, ms per step; conclusions checked after every step\n");
#endif
}

void PrintRow(int nRules, const char* what, const CFigure& ours, const char* oursCount,
              const CFigure* clips, const char* clipsCount) {
    std::printf("%8d  %-28s  ours %10.4f ms  %-22s", nRules, what, ours.ms, oursCount);
    if (clips != nullptr)
        std::printf("  CLIPS %10.4f ms  %-18s  ratio %5.2f", clips->ms, clipsCount,
                    ours.ms / clips->ms);
    std::printf("\n");
}

std::string Count(const char* label, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %.1f", label, value);
    return text;
}

void MeasureRuleCount(int nRules, const CNames& names) {
    std::vector<std::uint8_t> bytes = OurKnowledgeBase(nRules);
    COurSide plain(bytes, names, COurSide::ERuns::Plain);
    COurSide repeated(bytes, names, COurSide::ERuns::Repeated);
    auto checkOurs = [&](COurSide& side) {
        return [&side, nRules] { Compare("ours", nRules, side.IsFlipped(), side.Conclusions()); };
    };

    // Opening first: what the other steps leave in the heap would change its figure.
    CFigure openOurs =
        Measure([&] { repeated.PrepareOpen(); }, [&] { return repeated.Open() ? 0LL : -1LL; },
                [&] {
                    if (repeated.OpenedRules() != nRules)
                        Fail("our knowledge base did not open with its " + std::to_string(nRules) +
                             " rules");
                });
    long long nHeld = 0;
    CFigure fullOurs = Measure([] {},
                               [&] {
                                   long long nFired = plain.FullEvaluation();
                                   nHeld = plain.Held();
                                   return nFired;
                               },
                               checkOurs(plain));
    RequireFirings("full evaluation", nRules, fullOurs);
    CFigure firstOurs = Measure([&] { repeated.ForgetRecords(); },
                                [&] { return repeated.FullEvaluation(); }, checkOurs(repeated));
    RequireFirings("first run", nRules, firstOurs);
    repeated.FullEvaluation();
    repeated.ChangeSymptom();  // the first repeated run after the record, untimed
    CFigure changeOurs =
        Measure([] {}, [&] { return repeated.ChangeSymptom(); }, checkOurs(repeated));
    RequireFirings("symptom change", nRules, changeOurs);

    std::string fullCount = Count("fired", fullOurs.fired) + Count(", held", double(nHeld));
    std::string firstCount = Count("fired", firstOurs.fired);
    std::string changeCount = Count("fired", changeOurs.fired);
    std::string openCount = Count("rules", nRules);
#ifdef FULBEX_PEER_CLIPS
    CClipsSide clips(nRules);
    auto checkClips = [&] { Compare("CLIPS", nRules, clips.IsFlipped(), clips.Conclusions()); };
    CFigure fullClips = Measure([] {}, [&] { return clips.FullEvaluation(); }, checkClips);
    clips.FullEvaluation();
    CFigure changeClips = Measure([] {}, [&] { return clips.ChangeSymptom(); }, checkClips);
    CFigure openClips = Measure(
        [&] { clips.PrepareLoad(); }, [&] { return clips.Load() ? 0LL : -1LL; },
        [&] {
            if (clips.LoadedRules() != nRules)
                Fail("CLIPS's binary load did not hold its " + std::to_string(nRules) + " rules");
        });
    std::string fullClipsCount = Count("fired", fullClips.fired);
    std::string changeClipsCount = Count("fired", changeClips.fired);
    PrintRow(nRules, "full evaluation", fullOurs, fullCount.c_str(), &fullClips,
             fullClipsCount.c_str());
    PrintRow(nRules, "first run (vs CLIPS full)", firstOurs, firstCount.c_str(), &fullClips,
             fullClipsCount.c_str());
    PrintRow(nRules, "symptom change", changeOurs, changeCount.c_str(), &changeClips,
             changeClipsCount.c_str());
    PrintRow(nRules, "open (vs bload)", openOurs, openCount.c_str(), &openClips, openCount.c_str());
#else
    PrintRow(nRules, "full evaluation", fullOurs, fullCount.c_str(), nullptr, nullptr);
    PrintRow(nRules, "first run", firstOurs, firstCount.c_str(), nullptr, nullptr);
    PrintRow(nRules, "symptom change", changeOurs, changeCount.c_str(), nullptr, nullptr);
    PrintRow(nRules, "open", openOurs, openCount.c_str(), nullptr, nullptr);
#endif
    std::printf("%8d  %-28s  ours %10.2f\n", nRules, "first run / full evaluation",
                firstOurs.ms / fullOurs.ms);
    std::fflush(stdout);
}

}  // namespace

// Arguments, when given, are the rule counts to measure (1000 10000 100000 by default).
// Without CLIPS our side is still measured and checked, so the program is the same either way.
int main(int argc, char** argv) {
    PrintHeader();
    std::vector<int> counts;
    for (int n = 1; n < argc; ++n)
        if (int nRules = std::atoi(argv[n]); nRules > 0)
            counts.push_back(nRules);
    if (counts.empty())
        counts = {1000, 10000, 100000};
    CNames names;
    for (int nRules : counts) MeasureRuleCount(nRules, names);
    return 0;
}
