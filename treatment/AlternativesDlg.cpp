/*
 * Lets the user settle which material to use for each confirmed disease that has several.
 * Selecting a waiting disease fills the alternatives, and choosing one moves it to the chosen
 * list, recomputes the waiting diseases and stores the material in working memory; giving up
 * reverses this. The chosen list on screen decides which diseases still wait, while the slot in
 * working memory is what the next screen reads, so both must change together.
 */
#include "treatment/AlternativesDlg.h"

#include <string>

#include "common/ShowHelp.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/PropertyTypes.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"
#include "treatment/CountMaterials.h"
#include "treatment/TreatmentSlots.h"

CAlternativesDlg::CAlternativesDlg()
    : CDialog(IDD),
      m_wndChosen(GetListBox(IDC_CHOSEN)),
      m_wndAlternatives(GetListBox(IDC_ALTERNATIVES)),
      m_wndTreatedPests(GetListBox(IDC_TREATED_PESTS)) {
    OnSelChange(IDC_TREATED_PESTS, [this] { OnSelectTreatedPest(); });
    OnClicked(IDC_CHOOSE, [this] { OnChoose(); });
    // A double-click, Enter or Space on an alternative chooses it, as "<<" does.
    OnDblClk(IDC_ALTERNATIVES, [this] { OnChoose(); });
    OnClicked(IDC_GIVE_UP, [this] { OnGiveUp(); });
    OnClicked(IDC_NEXT, [this] { OnNext(); });
    OnClicked(IDC_HELP, [this] { OnHelp(); });
}

bool CAlternativesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The other handlers use m_pDoc without a test and rely on the dialog ending here when it is
    // null.
    if (m_pDoc == nullptr) {
        EndDialog(IDCANCEL);
        return true;
    }
    FillTreatedPests();
    return true;
}

void CAlternativesDlg::FillTreatedPests() {
    for (const std::string& strDisease : SlotValues(FindSlot(*m_pDoc, kConfirmedSlot.strKey))) {
        // The count has a side effect: a disease with exactly one material gets it stored as
        // chosen. Only counts of 2 or more are listed here.
        if (CountMaterials(*m_pDoc, strDisease) > 1) {
            m_wndTreatedPests.AddString(strDisease);
        }
    }
}

// Rebuilding from the start is what brings diseases back after a material is given up. Say A
// treats X and Y, B treats Y, and both are chosen: giving up A refills X and Y, then B takes Y off
// and X waits again.
void CAlternativesDlg::Refresh() {
    m_wndTreatedPests.ResetContent();
    FillTreatedPests();
    for (const std::string& strMaterial : m_wndChosen.GetItems()) {
        for (const std::string& strDisease :
             SlotValues(FindCaptionSlot(*m_pDoc, strMaterial, kTreatDisorder))) {
            // The search starts at the top of the list. A disease that is not waiting gives LB_ERR
            // and is passed over.
            const int nFound = m_wndTreatedPests.FindString(-1, strDisease);
            if (nFound != LB_ERR) {
                m_wndTreatedPests.DeleteString(nFound);
            }
        }
    }
}

void CAlternativesDlg::OnSelectTreatedPest() {
    const int nSel = m_wndTreatedPests.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    m_wndAlternatives.ResetContent();
    const std::string strDisease = m_wndTreatedPests.GetText(nSel);
    for (const std::string& strMaterial :
         SlotValues(FindCaptionSlot(*m_pDoc, strDisease, kTreatedBy))) {
        m_wndAlternatives.AddString(strMaterial);
    }
}

void CAlternativesDlg::OnChoose() {
    const int nSel = m_wndAlternatives.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    // Copied out now because the alternatives are emptied before the material is stored.
    const std::string strMaterial = m_wndAlternatives.GetText(nSel);
    // The chosen list's own prefix search: a material whose caption begins an
    // already chosen one's counts as chosen.
    if (m_wndChosen.FindString(-1, strMaterial) != LB_ERR) {
        return;
    }
    // Must come before Refresh, which reads the chosen list to decide which diseases are settled.
    m_wndChosen.AddString(strMaterial);
    m_wndAlternatives.ResetContent();
    Refresh();
    // Appended even when a single-material disease put it there already: the
    // programme then lists it twice, and giving it up here removes one.
    StoreValue(*m_pDoc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty,
               kTypeMultiValue, strMaterial, EMultiValueRepeat::Append);
}

void CAlternativesDlg::OnGiveUp() {
    const int nSel = m_wndChosen.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    const std::string strMaterial = m_wndChosen.GetText(nSel);
    // The row goes before Refresh, or the material would still count as chosen and keep its
    // diseases off the waiting list.
    m_wndChosen.DeleteString(nSel);
    Refresh();
    // The first equal value; the slot stays even when it empties.
    RemoveFirstValueAt(*m_pDoc, kChosenMaterialsSlot.strKey, strMaterial);
}

void CAlternativesDlg::OnNext() {
    EndDialog(IDOK);
}

void CAlternativesDlg::OnHelp() {
    ShowHelp(*m_pDoc, kHelpAlternatives);
}
