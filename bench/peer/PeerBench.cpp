// Our engine side by side with CLIPS on one generated rule base, in the same
// process and with the same clock, printing ours / CLIPS for each measure.
//
// The rule base: 1,000 single-valued slots (100 concepts of 10 "nominal"
// properties, values v0..v9); N rules, each two "==" clauses over two slots,
// concluding a value into one "Multi-Value" slot; 10% of the rules fire. In
// CLIPS the slots are ordered facts (slot K vX) and each rule is
//   (defrule rI (logical (slot A vX) (slot B vY)) => (assert (suspected dJ)))
// so that truth maintenance withdraws a conclusion that loses its support, as
// our screens do by removing the conclusions and running the inference again.
//
// Our side fires, in a repeated run, only the rules a change reaches
// (IncrementalRun.h). The full evaluation runs on a view with repeated runs
// switched off, so that every rule fires each time: with them on, the same
// symptoms in a new working memory would be a repeated run that fires nothing.
//
// Measures (median of 5 runs; a run repeats a short step until 20 ms pass):
//  - full evaluation: a new working memory, 1,000 assignments, the inference
//    with every rule fired; CLIPS: reset, 1,000 asserted facts, run;
//  - one symptom changed, conclusions refreshed: one slot's value changed, the
//    conclusion slot removed, the inference run; CLIPS: the fact retracted, the
//    new one asserted, run;
//  - opening the knowledge base from its stored bytes; CLIPS: its binary load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

#ifdef FULBEX_PEER_CLIPS
extern "C" {
#include <clips/clips.h>
}
#endif

namespace {

constexpr int kSlots = 1000;
constexpr int kValues = 10;

int SlotA(int nRule) {
    return (nRule * 7) % kSlots;
}
int SlotB(int nRule) {
    return (nRule * 13 + 5) % kSlots;
}
// The value a slot holds at the start.
int ValueOf(int nSlot) {
    return nSlot % kValues;
}
// Every rule's first clause holds; the second holds for one rule in ten.
int ComparedB(int nRule) {
    return nRule % 10 == 0 ? ValueOf(SlotB(nRule)) : (ValueOf(SlotB(nRule)) + 1) % kValues;
}
std::string Conclusion(int nRule) {
    return "d" + std::to_string((nRule / 10) % 100);
}
std::string Concept(int nSlot) {
    return "c" + std::to_string(nSlot / 10);
}
std::string Property(int nSlot) {
    return "p" + std::to_string(nSlot % 10);
}
std::string Value(int n) {
    return "v" + std::to_string(n);
}

// The changed symptom: a slot the rules read, flipped between two values.
constexpr int kChangedSlot = 505;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Median over 5 runs of the time of one step; `prepare` runs untimed before each step.
double MedianMs(const std::function<void()>& prepare, const std::function<void()>& step) {
    std::vector<double> runs;
    for (int nRun = 0; nRun < 5; ++nRun) {
        std::chrono::steady_clock::duration total{};
        int nSteps = 0;
        while (nSteps == 0 || Milliseconds(total) < 20.0) {
            prepare();
            auto start = std::chrono::steady_clock::now();
            step();
            total += std::chrono::steady_clock::now() - start;
            ++nSteps;
        }
        runs.push_back(Milliseconds(total) / nSteps);
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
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

struct COurs {
    COurs(const std::vector<std::uint8_t>& bytes, bool bRepeatedRuns) : m_bytes(bytes) {
        m_doc.OpenFromBytes(m_bytes, "peer.KB");
        m_doc.AddView(&m_view);
        m_view.GetIncrementalRuns().SetEnabled(bRepeatedRuns);
    }
    void FullEvaluation() {
        m_doc.NewWorkingMemory();
        for (int k = 0; k < kSlots; ++k)
            AssignValue(m_doc, Concept(k), Property(k), Value(ValueOf(k)));
        RunInference(m_doc, "pridect");
    }
    void ChangeSymptom() {
        m_bFlipped = !m_bFlipped;
        AssignValue(m_doc, Concept(kChangedSlot), Property(kChangedSlot),
                    Value(m_bFlipped ? ValueOf(kChangedSlot) + 1 : ValueOf(kChangedSlot)));
        RemoveValues(m_doc, "diagnosis", "suspected");
        RunInference(m_doc, "pridect");
    }
    void Open() {
        CZenkorDoc doc;
        doc.OpenFromBytes(m_bytes, "peer.KB");
    }

    const std::vector<std::uint8_t>& m_bytes;
    CZenkorDoc m_doc;
    CInterpreterView m_view;
    bool m_bFlipped = false;
};

#ifdef FULBEX_PEER_CLIPS
std::string Fact(int nSlot, int nValue) {
    return "(slot " + std::to_string(nSlot) + " " + Value(nValue) + ")";
}

struct CClips {
    explicit CClips(int nRules) : m_pEnv(CreateEnvironment()) {
        for (int r = 0; r < nRules; ++r) {
            std::string rule = "(defrule r" + std::to_string(r) + " (logical " +
                               Fact(SlotA(r), ValueOf(SlotA(r))) + " " +
                               Fact(SlotB(r), ComparedB(r)) + ") => (assert (suspected " +
                               Conclusion(r) + ")))";
            EnvBuild(m_pEnv, rule.c_str());
        }
        m_path = std::filesystem::temp_directory_path() /
                 ("fulbex-peer-" + std::to_string(nRules) + ".bin");
        EnvBsave(m_pEnv, m_path.c_str());
    }
    ~CClips() {
        DestroyEnvironment(m_pEnv);
        std::filesystem::remove(m_path);
    }
    void FullEvaluation() {
        EnvReset(m_pEnv);
        for (int k = 0; k < kSlots; ++k) {
            void* pFact = EnvAssertString(m_pEnv, Fact(k, ValueOf(k)).c_str());
            if (k == kChangedSlot)
                m_pChanged = pFact;
        }
        EnvRun(m_pEnv, -1);
        m_bFlipped = false;
    }
    void ChangeSymptom() {
        m_bFlipped = !m_bFlipped;
        EnvRetract(m_pEnv, m_pChanged);
        int nValue = m_bFlipped ? ValueOf(kChangedSlot) + 1 : ValueOf(kChangedSlot);
        m_pChanged = EnvAssertString(m_pEnv, Fact(kChangedSlot, nValue).c_str());
        EnvRun(m_pEnv, -1);
    }
    void Open() {
        void* pEnv = CreateEnvironment();
        EnvBload(pEnv, m_path.c_str());
        DestroyEnvironment(pEnv);
    }

    void* m_pEnv;
    void* m_pChanged = nullptr;
    bool m_bFlipped = false;
    std::filesystem::path m_path;
};
#endif

}  // namespace

// Arguments, when given, are the rule counts to measure (1000 10000 100000 by default).
// Without CLIPS our side is still measured, so the program is the same either way.
int main(int argc, char** argv) {
#ifdef FULBEX_PEER_CLIPS
    std::printf(
        "bench_peer: ours / CLIPS 6.30 (its C library, same process and clock), "
        "median of 5 runs, ms per step\n");
#else
    std::printf(
        "bench_peer: ours only, CLIPS is not installed (scripts/install-deps --bench), "
        "median of 5 runs, ms per step\n");
#endif
    std::printf("%8s  %-34s  %-34s  %-34s\n", "rules", "full evaluation (every rule fired)",
                "symptom change (repeated run)", "open");
    std::vector<int> counts;
    for (int n = 1; n < argc; ++n)
        if (int nRules = std::atoi(argv[n]); nRules > 0)
            counts.push_back(nRules);
    if (counts.empty())
        counts = {1000, 10000, 100000};
    for (int nRules : counts) {
        std::vector<std::uint8_t> bytes = OurKnowledgeBase(nRules);
        COurs full(bytes, false);
        COurs ours(bytes, true);
        double fullOurs = MedianMs([] {}, [&] { full.FullEvaluation(); });
        ours.FullEvaluation();
        ours.ChangeSymptom();  // the first run through the record makes it
        double changeOurs = MedianMs([] {}, [&] { ours.ChangeSymptom(); });
        double openOurs = MedianMs([] {}, [&] { ours.Open(); });
#ifdef FULBEX_PEER_CLIPS
        CClips clips(nRules);
        double fullClips = MedianMs([] {}, [&] { clips.FullEvaluation(); });
        clips.FullEvaluation();
        double changeClips = MedianMs([] {}, [&] { clips.ChangeSymptom(); });
        double openClips = MedianMs([] {}, [&] { clips.Open(); });
        auto cell = [](double a, double b) {
            static char buf[4][64];
            static int n = 0;
            char* p = buf[n++ % 4];
            std::snprintf(p, 64, "%.4f / %.4f = %.2f", a, b, a / b);
            return p;
        };
        std::printf("%8d  %-34s  %-34s  %-34s\n", nRules, cell(fullOurs, fullClips),
                    cell(changeOurs, changeClips), cell(openOurs, openClips));
#else
        std::printf("%8d  %-34.4f  %-34.4f  %-34.4f\n", nRules, fullOurs, changeOurs, openOurs);
#endif
        std::fflush(stdout);
    }
    return 0;
}
