// The diagnosis screen's "لماذا؟": the context menu of the two pest lists and
// the explanation it opens.
#include "diagnosis/DiagnosisDlg.h"
#include "diagnosis/DiagnosisIds.h"
#include "diagnosis/ExplanationDlg.h"
#include "diagnosis/PestExplanation.h"
#include "engine/SystemNames.h"
#include "kb/Cp1256.h"

using namespace Diagnosis;

const std::string& Diagnosis::WhyEntry() {
    static const std::string strWhy = Cp1256::FromUtf8("لماذا؟");
    return strWhy;
}

// Called from the constructor for both lists. The handler captures pList by value, since the loop
// variable is gone by the time the menu is used.
void CDiagnosisDlg::OfferExplanations() {
    for (CListBox* pList : {&m_wndExpected, &m_wndConfirmed}) {
        pList->SetContextMenu({WhyEntry()});
        OnMenuCommand(pList->GetDlgCtrlID(), [this, pList] { OnWhy(*pList); });
    }
}

// Row 0 is passed over, and a row without an element text is left out, which drops the blank row
// kept at the grid's end. An empty result is how MayDiscardCase knows that nothing is recorded.
std::vector<CSymptomRow> CDiagnosisDlg::RecordedSymptoms() const {
    std::vector<CSymptomRow> listRows;
    for (long nRow = 1; nRow < m_wndSymptoms.GetRows(); ++nRow) {
        CSymptomRow row{m_wndSymptoms.GetTextMatrix(nRow, 0), m_wndSymptoms.GetTextMatrix(nRow, 1),
                        m_wndSymptoms.GetTextMatrix(nRow, 2)};
        if (!row[0].empty()) {
            listRows.push_back(std::move(row));
        }
    }
    return listRows;
}

void CDiagnosisDlg::OnWhy(CListBox& list) {
    const int nPest = list.GetCurSel();
    if (nPest == LB_ERR || m_pDoc == nullptr) {
        return;
    }
    // Two separate choices: the list decides which recorder and slot explain the pest, the phase
    // decides which signs are named. A pest picked in the expected list during confirmation is
    // thus explained from the prediction run, under the confirmation title.
    const bool bConfirmed = &list == &m_wndConfirmed;
    const bool bConfirmation = m_nPhase == kPhaseConfirmation;
    CExplanationDlg dlg;
    dlg.m_strPest = list.GetText(nPest);
    CPestExplanation explanation = ExplainPest(
        *m_pDoc, bConfirmed ? m_recConfirmation : m_recPrediction,
        std::string(bConfirmed ? kConfirmedSlot.strProperty : kSuspectedSlot.strProperty),
        dlg.m_strPest, RecordedSymptoms(), bConfirmation,
        [this](std::string_view strCaption) { return IsElementOffered(strCaption); });
    dlg.m_listReasons = std::move(explanation.listReasons);
    dlg.m_listSigns = std::move(explanation.listSigns);
    dlg.m_strSignsTitle =
        Cp1256::FromUtf8(bConfirmation ? "علامات التأكيد التي تسأل عنها القواعد:"
                                       : "علامات تؤكدها إن رأيتها عند الفحص عن قرب:");
    dlg.DoModal();
}
