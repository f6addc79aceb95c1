// The treatment screens' steps on the sample knowledge base and on one generated
// 100 times its size, over the headless backend:
//  - TreatmentRun: "نظام العلاج" on the disease selection with the chosen diseases
//    (50 on the large one, all of the sample's) up to the programme screen with its
//    lists filled: the three inferences, the alternatives screen (closed by
//    "التالى" without a choice), the programme's materials and advice. "full":
//    repeated runs off, every rule fired; "repeated": before each press one
//    chosen disease is taken out or put back, so that the runs fire what that
//    change reaches (the same choice pressed again would fire nothing).
//    Goal: under 50 ms on the large one.
//  - ProgrammeSelect: a material or an advice selected on the programme screen
//    (its texts and the treated-pests list; for an advice the "IsRecommendedWhen"
//    run). Goal: under 16 ms (one frame) on the large one.
// "allocs" counts heap allocations per selection; "fired", the rules the step's
// inferences fired (with repeated runs, only those a change reached). A step
// that runs an inference and fired nothing is reported as an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "ScreenBench.h"
#include "LargeKb.h"
#include "engine/InterpreterView.h"
#include "engine/PromptPort.h"
#include "kb/ZenkorDoc.h"
#include "platform/script/ScriptBackend.h"
#include "treatment/AlternativesDlg.h"
#include "treatment/DiseaseSelectDlg.h"
#include "treatment/TreatmentDlg.h"

namespace {

constexpr int kChosenDiseases = 50;

// Control ids of the three screens.
constexpr int IDC_DISEASES = CDiseaseSelectDlg::IDC_DISEASES;
constexpr int IDC_ADD_ONE = CDiseaseSelectDlg::IDC_ADD_ONE;
constexpr int IDC_TREATMENT_SYSTEM = CDiseaseSelectDlg::IDC_TREATMENT_SYSTEM;
constexpr int IDC_CHOSEN = CDiseaseSelectDlg::IDC_CHOSEN;
constexpr int IDC_REMOVE_ONE = CDiseaseSelectDlg::IDC_REMOVE_ONE;
constexpr int IDC_NEXT = CAlternativesDlg::IDC_NEXT;
constexpr int IDC_MATERIALS = CTreatmentDlg::IDC_MATERIALS;
constexpr int IDC_ADVICE = CTreatmentDlg::IDC_ADVICE;
constexpr int IDC_TREATED_PESTS = CTreatmentDlg::IDC_TREATED_PESTS;

// The treatment inferences ask nothing; a question would be a fault of the bench.
class CNoAnswerPort : public CPromptPort {
  public:
    std::string AskList(const CPromptRequest&) override { return {}; }
    std::string AskDate(const CPromptRequest&) override { return {}; }
    std::string AskText(const CPromptRequest&) override { return {}; }
};

enum class EKb { Sample, Large };

class CTreatmentKb {
  public:
    explicit CTreatmentKb(EKb nKb) {
        if (nKb == EKb::Sample) {
            m_bReady = m_doc.OnOpenDocument(FULBEX_SAMPLE_KB);
        } else {
            BuildLargeKb(m_doc, 100);
        }
        m_view.SetPromptPort(&m_port);
        m_doc.AddView(&m_view);
    }

    enum class ERuns { Full, Repeated };
    void SetRuns(ERuns nRuns) { m_tally.SetRepeated(nRuns == ERuns::Repeated); }

    // Rules fired since the last call.
    std::uint64_t TakeFirings() { return m_tally.Take(); }

    bool m_bReady = true;
    CZenkorDoc m_doc;

  private:
    CNoAnswerPort m_port;
    CInterpreterView m_view;
    CFiringTally m_tally{m_view};
};

CTreatmentKb& TreatmentKb(EKb nKb) {
    static std::unique_ptr<CTreatmentKb> pSample, pLarge;
    auto& p = nKb == EKb::Sample ? pSample : pLarge;
    if (!p) {
        p = std::make_unique<CTreatmentKb>(nKb);
    }
    return *p;
}

// Opens the disease selection, chooses the first kChosenDiseases of its list
// (all of them when it holds fewer) and hands it to `script`.
void WithChosenDiseases(CScriptBackend& backend, CTreatmentKb& kb,
                        const std::function<void(CDialog&)>& script) {
    backend.Expect(CDiseaseSelectDlg::IDD, [&](CDialog& dlg) {
        CListBox& diseases = dlg.GetListBox(IDC_DISEASES);
        const int nChosen = std::min(kChosenDiseases, diseases.GetCount());
        for (int n = 0; n < nChosen; ++n) {
            diseases.UserSelect(n);
            dlg.GetButton(IDC_ADD_ONE).UserClick();
        }
        script(dlg);
        dlg.UserPressEscape();
    });
    CDiseaseSelectDlg dlg;
    dlg.m_pDoc = &kb.m_doc;
    dlg.DoModal();
}

void BM_TreatmentRun(benchmark::State& state, EKb nKb, CTreatmentKb::ERuns nRuns) {
    using Clock = std::chrono::steady_clock;
    CTreatmentKb& kb = TreatmentKb(nKb);
    if (!kb.m_bReady) {
        state.SkipWithError("the sample knowledge base is not built");
        return;
    }
    kb.SetRuns(nRuns);
    CScriptBackend backend;
    CBackendScope scope(backend);
    std::size_t nMaterials = 0;
    std::size_t nAdvice = 0;
    std::uint64_t nFired = 0;
    WithChosenDiseases(backend, kb, [&](CDialog& dlg) {
        CListBox& chosen = dlg.GetListBox(IDC_CHOSEN);
        std::string strTakenOut;  // the disease taken out, empty when all are in
        auto changeChoice = [&] {
            if (strTakenOut.empty()) {
                strTakenOut = chosen.GetText(0);
                return chosen.UserSelect(0) && dlg.GetButton(IDC_REMOVE_ONE).UserClick();
            }
            bool bBack = SelectText(dlg.GetListBox(IDC_DISEASES), strTakenOut) &&
                         dlg.GetButton(IDC_ADD_ONE).UserClick();
            strTakenOut.clear();
            return bBack;
        };
        // The press up to the filled programme screen, in seconds (negative:
        // a screen did not open).
        auto press = [&] {
            Clock::time_point tFilled;
            backend.Expect(CAlternativesDlg::IDD, [](CDialog& alternatives) {
                alternatives.GetButton(IDC_NEXT).UserClick();
            });
            backend.Expect(CTreatmentDlg::IDD, [&](CDialog& programme) {
                tFilled = Clock::now();  // OnInitDialog has filled the lists
                nMaterials =
                    static_cast<std::size_t>(programme.GetListBox(IDC_MATERIALS).GetCount());
                nAdvice = static_cast<std::size_t>(programme.GetListBox(IDC_ADVICE).GetCount());
                programme.UserPressEscape();
            });
            const Clock::time_point tStart = Clock::now();
            dlg.GetButton(IDC_TREATMENT_SYSTEM).UserClick();
            return backend.PendingCount() != 0
                       ? -1.0
                       : std::chrono::duration<double>(tFilled - tStart).count();
        };
        const bool bRepeated = nRuns == CTreatmentKb::ERuns::Repeated;
        // A first press, untimed, records the runs every timed one repeats.
        if (bRepeated && press() < 0) {
            state.SkipWithError("the alternatives or the programme did not open");
            return;
        }
        for (auto _ : state) {
            if (bRepeated && !changeChoice()) {
                state.SkipWithError("the choice of diseases could not be changed");
                break;
            }
            kb.TakeFirings();
            const double seconds = press();
            if (seconds < 0) {
                state.SkipWithError("the alternatives or the programme did not open");
                break;
            }
            state.SetIterationTime(seconds);
            nFired = kb.TakeFirings();
            if (nFired == 0) {
                state.SkipWithError("the treatment inferences fired no rule");
                break;
            }
        }
    });
    kb.SetRuns(CTreatmentKb::ERuns::Repeated);
    state.counters["materials"] = static_cast<double>(nMaterials);
    state.counters["advice"] = static_cast<double>(nAdvice);
    state.counters["fired"] = static_cast<double>(nFired);
}

void BM_ProgrammeSelect(benchmark::State& state, EKb nKb, bool bAdvice) {
    CTreatmentKb& kb = TreatmentKb(nKb);
    if (!kb.m_bReady) {
        state.SkipWithError("the sample knowledge base is not built");
        return;
    }
    CScriptBackend backend;
    CBackendScope scope(backend);
    std::uint64_t nAllocations = 0;
    std::size_t nPests = 0;
    std::uint64_t nFired = 0;
    WithChosenDiseases(backend, kb, [&](CDialog& dlg) {
        backend.Expect(CAlternativesDlg::IDD,
                       [](CDialog& alternatives) { alternatives.GetButton(IDC_NEXT).UserClick(); });
        backend.Expect(CTreatmentDlg::IDD, [&](CDialog& programme) {
            CListBox& list = programme.GetListBox(bAdvice ? IDC_ADVICE : IDC_MATERIALS);
            if (list.GetCount() < 2) {
                state.SkipWithError("the programme lists fewer than two items");
                programme.UserPressEscape();
                return;
            }
            // Two items in turn, so that each selection is a change: the first,
            // untimed, selects item 0, every timed one the other item.
            list.UserSelect(0);
            int nItem = 1;
            bool bSelected = true;
            for (auto _ : state) {
                state.PauseTiming();
                kb.TakeFirings();
                state.ResumeTiming();
                const std::uint64_t nBefore = AllocationCount();
                bSelected = list.UserSelect(nItem) && bSelected;
                nAllocations += AllocationCount() - nBefore;
                nItem = 1 - nItem;
                state.PauseTiming();
                nFired += kb.TakeFirings();
                state.ResumeTiming();
            }
            // A selection the list refused would time nothing the grower does.
            if (!bSelected)
                state.SkipWithError("a timed selection did not take");
            nPests = static_cast<std::size_t>(programme.GetListBox(IDC_TREATED_PESTS).GetCount());
            programme.UserPressEscape();
        });
        dlg.GetButton(IDC_TREATMENT_SYSTEM).UserClick();
    });
    if (state.iterations() > 0) {
        state.counters["allocs"] =
            static_cast<double>(nAllocations) / static_cast<double>(state.iterations());
    }
    state.counters["pests"] = static_cast<double>(nPests);
    // Per selection, on average: a repeated run whose change reaches most rules
    // runs plainly and keeps its record, so selecting the recorded advice
    // again is a replay that fires nothing, and the other a plain run.
    state.counters["fired"] = static_cast<double>(nFired) /
                              static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    // Only an advice runs an inference ("IsRecommendedWhen").
    if (bAdvice && state.iterations() > 0 && nFired == 0)
        state.SkipWithError("the advice's inference fired no rule");
}

BENCHMARK_CAPTURE(BM_TreatmentRun, sample_full, EKb::Sample, CTreatmentKb::ERuns::Full)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreatmentRun, sample_repeated, EKb::Sample, CTreatmentKb::ERuns::Repeated)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreatmentRun, large_full, EKb::Large, CTreatmentKb::ERuns::Full)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreatmentRun, large_repeated, EKb::Large, CTreatmentKb::ERuns::Repeated)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgrammeSelect, sample_material, EKb::Sample, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProgrammeSelect, sample_advice, EKb::Sample, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProgrammeSelect, large_material, EKb::Large, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProgrammeSelect, large_advice, EKb::Large, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
