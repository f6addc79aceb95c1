// The diagnosis screen's steps on the sample knowledge base and on one generated
// 100 times its size, over the headless backend:
//  - OpenDiagnosis: the screen opens (new working memory, caption index, the age
//    with its prompt answered, the element list and its cascade) and closes.
//    Goal: under 50 ms on the large one.
//  - DoubleClick: one symptom double-clicked up to refreshed lists (record, grid,
//    PredictPests or ConfirmPests, list refill), in either phase, with full
//    runs and with repeated runs firing only what the change reaches. Goal:
//    under 16 ms (one frame) on the large one, under 1 ms on the sample.
// "allocs" counts heap allocations per double-click; "fired", the rules the
// click's inference fired (with repeated runs, only those the change reached);
// "pests", those predicted or confirmed. A click that fired no rule, or that
// predicted or confirmed no pest, measured no work and is reported as an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "ScreenBench.h"
#include "LargeKb.h"
#include "diagnosis/DiagnosisDlg.h"
#include "engine/Clock.h"
#include "engine/InterpreterView.h"
#include "engine/PromptPort.h"
#include "kb/Cp1256.h"
#include "kb/ZenkorDoc.h"
#include "platform/script/ScriptBackend.h"

namespace {

// The grower answers the sowing date (60 days before the fixed today) and nothing else.
class CSowingDatePort : public CPromptPort {
  public:
    std::string AskList(const CPromptRequest&) override { return {}; }
    std::string AskDate(const CPromptRequest&) override { return "#1/9/2026#"; }
    std::string AskText(const CPromptRequest&) override { return {}; }
};

enum class EKb { Sample, Large };

constexpr int kExitButton = 1100;

struct CSymptom {
    std::string strElement;
    std::string strProperty;
    std::string strValue;
};

class CConsultation {
  public:
    explicit CConsultation(EKb nKb) {
        if (nKb == EKb::Sample) {
            m_bReady = m_doc.OnOpenDocument(FULBEX_SAMPLE_KB);
            m_symptom = {Cp1256::FromUtf8("الأوراق"), Cp1256::FromUtf8("البقع على الأوراق"),
                         Cp1256::FromUtf8("بثرات صغيرة بنية محمرة")};
            m_nConfirmingElement = 0;
        } else {
            BuildLargeKb(m_doc, 100);
            m_symptom = {LargeKb::ElementCaption(0), LargeKb::PropertyCaption(0, 0),
                         LargeKb::Phenomenon(0, 0, 0)};
            // The first element offered for confirmation confirms nothing
            // with its first value; the second confirms five pests.
            m_nConfirmingElement = 1;
        }
        m_doc.SetPathName("/tmp/Fulbex.KB");
        m_view.SetPromptPort(&m_port);
        m_view.SetClock(&m_clock);
        m_doc.AddView(&m_view);
    }

    void SetIncremental(bool bIncremental) { m_tally.SetRepeated(bIncremental); }
    // Rules fired since the last call.
    std::size_t TakeFirings() { return static_cast<std::size_t>(m_tally.Take()); }

    bool m_bReady = true;
    CZenkorDoc m_doc;
    CSymptom m_symptom;  // one that predicts a pest
    // The offered element whose first value, once the symptom predicted,
    // confirms pests.
    int m_nConfirmingElement = 0;

  private:
    CSowingDatePort m_port;
    CFixedClock m_clock{CDateTime{2026, 10, 31, 12, 0, 0}};
    CInterpreterView m_view;
    CFiringTally m_tally{m_view};
};

CConsultation& Consultation(EKb nKb) {
    static std::unique_ptr<CConsultation> pSample, pLarge;
    auto& p = nKb == EKb::Sample ? pSample : pLarge;
    if (!p) {
        p = std::make_unique<CConsultation>(nKb);
    }
    return *p;
}

// Runs the screen with `script` acting in it.
void WithScreen(CConsultation& consultation, const std::function<void(CDiagnosisDlg&)>& script) {
    CScriptBackend backend;
    CBackendScope scope(backend);
    backend.Expect(CDiagnosisDlg::IDD, [&](CDialog& dlg) {
        script(static_cast<CDiagnosisDlg&>(dlg));
        // "خــروج" leaves at once; Escape would ask before dropping the symptoms.
        dlg.GetButton(kExitButton).UserClick();
    });
    CDiagnosisDlg dlg;
    dlg.SetDocuments(&consultation.m_doc, nullptr);
    dlg.DoModal();
}

void BM_OpenDiagnosis(benchmark::State& state, EKb nKb) {
    CConsultation& consultation = Consultation(nKb);
    if (!consultation.m_bReady) {
        state.SkipWithError("the sample knowledge base is not built");
        return;
    }
    CScriptBackend backend;
    CBackendScope scope(backend);
    std::size_t nElements = 0;
    for (auto _ : state) {
        backend.Expect(CDiagnosisDlg::IDD, [&](CDialog& dlg) {
            nElements = static_cast<std::size_t>(dlg.GetListBox(1084).GetCount());
            dlg.UserPressEscape();
        });
        CDiagnosisDlg dlg;
        dlg.SetDocuments(&consultation.m_doc, nullptr);
        dlg.DoModal();
    }
    state.counters["elements"] = static_cast<double>(nElements);
}

enum class ERuns { Full, Incremental };

void BM_DoubleClick(benchmark::State& state, EKb nKb, bool bConfirming, ERuns nRuns) {
    CConsultation& consultation = Consultation(nKb);
    if (!consultation.m_bReady) {
        state.SkipWithError("the sample knowledge base is not built");
        return;
    }
    consultation.SetIncremental(nRuns == ERuns::Incremental);
    const CSymptom& symptom = consultation.m_symptom;
    std::uint64_t nAllocations = 0;
    std::size_t nPests = 0;
    std::size_t nFired = 0;
    std::size_t nLeastFired = SIZE_MAX;  // over the clicks: none may be a no-op
    std::size_t nLeastPests = SIZE_MAX;
    WithScreen(consultation, [&](CDiagnosisDlg& dlg) {
        if (!SelectText(dlg.m_wndElements, symptom.strElement) ||
            !SelectText(dlg.m_wndProperties, symptom.strProperty) ||
            !SelectText(dlg.m_wndPhenomena, symptom.strValue)) {
            state.SkipWithError("the symptom is not offered");
            return;
        }
        dlg.m_wndPhenomena.UserDoubleClick(dlg.m_wndPhenomena.GetCurSel());
        auto undoClick = [&] {
            // Back to the symptoms before the click: its row is the last one.
            dlg.m_wndSymptoms.UserClickCell(dlg.m_wndSymptoms.GetRows() - 2, 2);
            dlg.GetButton(1101).UserClick();
        };
        int nValue = dlg.m_wndPhenomena.GetCurSel();
        if (!bConfirming) {
            // Every timed click adds the symptom anew (a click on one already
            // recorded changes nothing).
            undoClick();
        } else {
            // Confirmation of what the symptom predicted; the first offered value.
            dlg.GetButton(1102).UserClick();
            if (!dlg.m_wndElements.UserSelect(consultation.m_nConfirmingElement) ||
                dlg.m_wndPhenomena.GetCount() == 0) {
                state.SkipWithError("confirmation offers nothing");
                return;
            }
            nValue = dlg.m_wndPhenomena.GetCurSel();
        }
        CListBox& phenomena = dlg.m_wndPhenomena;
        for (auto _ : state) {
            state.PauseTiming();
            consultation.TakeFirings();
            state.ResumeTiming();
            const std::uint64_t nBefore = AllocationCount();
            phenomena.UserDoubleClick(nValue);
            nAllocations += AllocationCount() - nBefore;
            state.PauseTiming();
            nFired = consultation.TakeFirings();
            nPests = static_cast<std::size_t>(
                (bConfirming ? dlg.m_wndConfirmed : dlg.m_wndExpected).GetCount());
            nLeastFired = std::min(nLeastFired, nFired);
            nLeastPests = std::min(nLeastPests, nPests);
            undoClick();
            state.ResumeTiming();
        }
    });
    if (state.iterations() > 0) {
        state.counters["allocs"] =
            static_cast<double>(nAllocations) / static_cast<double>(state.iterations());
    }
    consultation.SetIncremental(true);
    if (state.iterations() == 0)
        return;
    state.counters["pests"] = static_cast<double>(nPests);
    state.counters["fired"] = static_cast<double>(nFired);
    if (nLeastFired == 0)
        state.SkipWithError("a click fired no rule: the figure measures no work");
    else if (nLeastPests == 0)
        state.SkipWithError(bConfirming ? "the click confirmed no pest"
                                        : "the click predicted no pest");
}

BENCHMARK_CAPTURE(BM_OpenDiagnosis, sample, EKb::Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDiagnosis, large, EKb::Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoubleClick, sample_predict_full, EKb::Sample, false, ERuns::Full)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DoubleClick, sample_predict_incremental, EKb::Sample, false,
                  ERuns::Incremental)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DoubleClick, sample_confirm_full, EKb::Sample, true, ERuns::Full)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DoubleClick, sample_confirm_incremental, EKb::Sample, true, ERuns::Incremental)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DoubleClick, large_predict_full, EKb::Large, false, ERuns::Full)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoubleClick, large_predict_incremental, EKb::Large, false, ERuns::Incremental)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoubleClick, large_confirm_full, EKb::Large, true, ERuns::Full)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoubleClick, large_confirm_incremental, EKb::Large, true, ERuns::Incremental)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
