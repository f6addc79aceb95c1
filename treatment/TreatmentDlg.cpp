/*
 * Shows the chosen materials and the advice held in working memory, and for a selected one the
 * confirmed diseases it concerns. Selecting a material only reads the knowledge base and working
 * memory, whereas selecting an advice rewrites the advice slots and runs an inference to find its
 * diseases. Both paths end in FillConfirmed and share one disease list, so it reflects whichever
 * selection came last.
 */
#include "treatment/TreatmentDlg.h"

#include "common/ShowHelp.h"
#include "engine/Engine.h"
#include "kb/Concept.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"
#include "treatment/TreatmentSlots.h"

namespace {

// Fills the list with the values of pConcerned that are confirmed diseases,
// in slot order.
void FillConfirmed(CListBox& list, const CZenkorDoc& doc, const CValueList* pConcerned) {
    // With no confirmed slot nothing is added. The list is not cleared here, so callers empty it
    // first.
    const CValueList* pConfirmed = FindSlot(doc, kConfirmedSlot.strKey);
    if (pConfirmed == nullptr) {
        return;
    }
    // The order comes from pConcerned: concerned A, B, C with confirmed C, A gives A, then C.
    for (const std::string& strDisease : SlotValues(pConcerned)) {
        if (SlotHolds(*pConfirmed, strDisease)) {
            list.AddString(strDisease);
        }
    }
}
}  // namespace

CTreatmentDlg::CTreatmentDlg()
    : CDialog(IDD),
      m_wndMaterials(GetListBox(IDC_MATERIALS)),
      m_wndAdvice(GetListBox(IDC_ADVICE)),
      m_wndTreatedPests(GetListBox(IDC_TREATED_PESTS)) {
    OnSelChange(IDC_MATERIALS, [this] { OnSelectMaterial(); });
    OnSelChange(IDC_ADVICE, [this] { OnSelectAdvice(); });
    OnClicked(IDC_HELP, [this] { OnHelp(); });
    OnClicked(IDC_EXIT, [this] { OnExit(); });
    OnClicked(IDC_PRINT, [this] { OnPrint(); });
}

bool CTreatmentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_strConcentration.clear();
    m_strMethod.clear();
    if (m_pDoc == nullptr) {
        EndDialog(IDCANCEL);
        return true;
    }
    // Both lists are copied from working memory once, on opening. Later changes to the slots do
    // not alter them.
    for (const std::string& strMaterial :
         SlotValues(FindSlot(*m_pDoc, kChosenMaterialsSlot.strKey))) {
        m_wndMaterials.AddString(strMaterial);
    }
    for (const std::string& strAdvice : SlotValues(FindSlot(*m_pDoc, kAdviceSlot.strKey))) {
        m_wndAdvice.AddString(strAdvice);
    }
    return true;
}

void CTreatmentDlg::OnSelectMaterial() {
    const int nSel = m_wndMaterials.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    const std::string strMaterial = m_wndMaterials.GetText(nSel);
    // A caption without a concept shows empty texts.
    m_strMethod.clear();
    m_strConcentration.clear();
    // The list holds captions, but the defaults are looked up by concept name, so the concept has
    // to be found first.
    if (const CConcept* pMaterial = FindConceptByCaption(*m_pDoc, strMaterial)) {
        m_strMethod = GetDefaultValue(*m_pDoc, pMaterial->m_strName, "Application_Method");
        m_strConcentration = GetDefaultValue(*m_pDoc, pMaterial->m_strName, "Concentration");
    }
    // Set even when the texts are empty, or the fields would go on showing the previous material's
    // values.
    SetDlgItemText(IDC_METHOD, m_strMethod);
    SetDlgItemText(IDC_CONCENTRATION, m_strConcentration);

    m_wndTreatedPests.ResetContent();
    FillConfirmed(m_wndTreatedPests, *m_pDoc,
                  FindCaptionSlot(*m_pDoc, strMaterial, kTreatDisorder));
}

// Narrows the stored advice to the selected one, while the list on screen keeps all its rows, so
// another advice can still be selected afterwards.
void CTreatmentDlg::OnSelectAdvice() {
    const int nSel = m_wndAdvice.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    // The advice slots are cleared first, so the same advice selected again
    // concludes the same diseases.
    RemoveValues(*m_pDoc, kAdviceSlot.strConcept, kAdviceSlot.strProperty);
    // Diseases concluded for the previous advice would otherwise remain beside those of the new
    // one.
    RemoveValues(*m_pDoc, kAdviceDisordersSlot.strConcept, kAdviceDisordersSlot.strProperty);
    // Stored anew as a one-value list whatever the property's type.
    StoreValue(*m_pDoc, kAdviceSlot.strConcept, kAdviceSlot.strProperty, "",
               m_wndAdvice.GetText(nSel), EMultiValueRepeat::Append);
    // Must stand between the store and the fill: it works from the advice just stored, and its
    // conclusions are read from the disorders slot below.
    RunInference(*m_pDoc, kInferenceIsRecommendedWhen);

    m_wndTreatedPests.ResetContent();
    FillConfirmed(m_wndTreatedPests, *m_pDoc, FindSlot(*m_pDoc, kAdviceDisordersSlot.strKey));
}

void CTreatmentDlg::OnHelp() {
    ShowHelp(*m_pDoc, kHelpTreatment);
}

// Restores nothing: once an advice has been selected, its slot still holds that single value after
// closing.
void CTreatmentDlg::OnExit() {
    EndDialog(IDOK);
}
