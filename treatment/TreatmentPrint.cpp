// The treatment programme's print button: the report of what the screen
// lists, handed to the platform's printing.
#include "engine/InterpreterView.h"
#include "kb/Cp1256.h"
#include "kb/ZenkorDoc.h"
#include "platform/Backend.h"
#include "platform/PrintJob.h"
#include "treatment/TreatmentDlg.h"
#include "treatment/TreatmentReport.h"

namespace {

std::vector<std::string> Items(const CListBox& list) {
    std::vector<std::string> listItems;
    for (int n = 0; n < list.GetCount(); ++n) {
        listItems.push_back(list.GetText(n));
    }
    return listItems;
}

// Today as the engine sees it: the clock of the document's interpreter view.
CDateTime Today(const CZenkorDoc& doc) {
    if (const auto* pView = dynamic_cast<const CInterpreterView*>(doc.GetFirstView())) {
        return pView->GetClock().Now();
    }
    return CLocalClock().Now();
}

}  // namespace

void CTreatmentDlg::OnPrint() {
    if (m_pDoc == nullptr) {
        return;
    }
    const CTreatmentReport report =
        BuildTreatmentReport(*m_pDoc, Items(m_wndMaterials), Items(m_wndAdvice), Today(*m_pDoc));
    const CPrintJob job{report.strTitle, TreatmentReportHtml(report)};
    if (PrintDocument(job) == EPrintResult::Failed) {
        ShowMessageBox(Cp1256::FromUtf8("تعذرت طباعة برنامج العلاج أو حفظه."));
    }
}
