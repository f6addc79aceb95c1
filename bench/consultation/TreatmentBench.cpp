// The treatment screens' steps on the sample knowledge base and on one generated
// 100 times its size, over the headless backend:
//  - TreatmentRun: "نظام العلاج" on the disease selection with the chosen diseases
//    (50 on the large one, all of the sample's) up to the programme screen with its
//    lists filled: the three inferences, the alternatives screen (closed by
//    "التالى" without a choice), the programme's materials and advice.
//    Goal: under 50 ms on the large one.
//  - ProgrammeSelect: a material or an advice selected on the programme screen
//    (its texts and the treated-pests list; for an advice the "IsRecommendedWhen"
//    run). Goal: under 16 ms (one frame) on the large one.
// "allocs" counts heap allocations per selection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AllocationCounter.h"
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

    bool m_bReady = true;
    CZenkorDoc m_doc;

  private:
    CNoAnswerPort m_port;
    CInterpreterView m_view;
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

void BM_TreatmentRun(benchmark::State& state, EKb nKb) {
    using Clock = std::chrono::steady_clock;
    CTreatmentKb& kb = TreatmentKb(nKb);
    if (!kb.m_bReady) {
        state.SkipWithError("the sample knowledge base is not built");
        return;
    }
    CScriptBackend backend;
    CBackendScope scope(backend);
    std::size_t nMaterials = 0;
    std::size_t nAdvice = 0;
    WithChosenDiseases(backend, kb, [&](CDialog& dlg) {
        for (auto _ : state) {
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
            if (backend.PendingCount() != 0) {
                state.SkipWithError("the alternatives or the programme did not open");
                break;
            }
            state.SetIterationTime(std::chrono::duration<double>(tFilled - tStart).count());
        }
    });
    state.counters["materials"] = static_cast<double>(nMaterials);
    state.counters["advice"] = static_cast<double>(nAdvice);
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
            // Two items in turn, so that each selection is a change.
            int nItem = 0;
            for (auto _ : state) {
                const std::uint64_t nBefore = AllocationCount();
                list.UserSelect(nItem);
                nAllocations += AllocationCount() - nBefore;
                nItem = 1 - nItem;
            }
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
}

BENCHMARK_CAPTURE(BM_TreatmentRun, sample, EKb::Sample)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreatmentRun, large, EKb::Large)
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
