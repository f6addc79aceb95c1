/*
 * Lets the user build the list of diseases to treat and starts the treatment screens for them. The
 * offered list is filled either from the allowed values of the confirmed property or from the
 * concepts under a selected classification. Adding and removing go through the chosen list and
 * working memory together, so the confirmed slot follows what the screen shows. The caption index
 * has to be built on opening, before a classification can be looked up.
 */
#include "treatment/DiseaseSelectDlg.h"

#include "common/ShowHelp.h"
#include "engine/Engine.h"
#include "engine/SystemNames.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/ZenkorDoc.h"
#include "treatment/OpenTreatmentScreens.h"
#include "treatment/TreatmentPreparation.h"

namespace {

// The concept whose number the classifications name as their parent.
const CConcept* FindDisorders(const CZenkorDoc& doc) {
    // Starts as null so that a failed lookup reports a missing concept, which both callers test
    // for.
    CConcept* pDisorders = nullptr;
    doc.m_mapConcepts.Lookup(kConfirmedSlot.strConcept, pDisorders);
    return pDisorders;
}

// Exact, byte-for-byte: the list box's own search ignores letter case.
bool HoldsItem(const CListBox& list, const std::string& strItem) {
    for (int n = 0; n < list.GetCount(); ++n) {
        if (list.GetText(n) == strItem) {
            return true;
        }
    }
    return false;
}
}  // namespace

CDiseaseSelectDlg::CDiseaseSelectDlg()
    : CDialog(IDD),
      m_wndClassifications(GetListBox(IDC_CLASSIFICATIONS)),
      m_wndDiseases(GetListBox(IDC_DISEASES)),
      m_wndChosen(GetListBox(IDC_CHOSEN)) {
    OnClicked(IDC_INDEPENDENT, [this] { OnIndependent(); });
    OnClicked(IDC_BY_CLASSIFICATION, [this] { OnByClassification(); });
    OnSelChange(IDC_CLASSIFICATIONS, [this] { OnSelectClassification(); });
    OnClicked(IDC_ADD_ONE, [this] { OnAddOne(); });
    OnDblClk(IDC_DISEASES, [this] { OnAddOne(); });
    OnClicked(IDC_ADD_ALL, [this] { OnAddAll(); });
    OnClicked(IDC_REMOVE_ONE, [this] { OnRemoveOne(); });
    OnClicked(IDC_REMOVE_ALL, [this] { OnRemoveAll(); });
    OnClicked(IDC_TREATMENT_SYSTEM, [this] { OnTreatmentSystem(); });
    OnClicked(IDC_HELP, [this] { OnHelp(); });
    OnClicked(IDC_EXIT, [this] { OnExit(); });
}

bool CDiseaseSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pDoc == nullptr) {  // nothing to choose from without a knowledge base
        EndDialog(IDCANCEL);
        return true;
    }
    // The new working memory starts the confirmed values afresh, in step with a chosen list that
    // has no rows yet. The caption index is needed later by OnSelectClassification, which finds
    // concepts through it.
    m_pDoc->NewWorkingMemory();
    m_pDoc->BuildCaptionIndex();
    FillAllDiseases();
    m_wndClassifications.EnableWindow(false);
    FillClassifications();
    // The template leaves both radio buttons clear and "نظام العلاج" disabled.
    return true;
}

// Reads the keys of the property's allowed values in the knowledge base, not working memory, so
// what is already chosen does not affect the offer. If the concept or property is missing, the
// list stays empty.
void CDiseaseSelectDlg::FillAllDiseases() {
    m_wndDiseases.ResetContent();
    const CConcept* pDisorders = FindDisorders(*m_pDoc);
    CProperty* pConfirmed = nullptr;
    if (pDisorders == nullptr ||
        !pDisorders->m_mapProperties.Lookup(kConfirmedSlot.strProperty, pConfirmed)) {
        return;
    }
    for (const auto& assoc : pConfirmed->m_mapAllowedValues) {
        m_wndDiseases.AddString(assoc.key);
    }
}

void CDiseaseSelectDlg::FillClassifications() {
    const CConcept* pDisorders = FindDisorders(*m_pDoc);
    if (pDisorders == nullptr) {
        return;
    }
    for (const auto& assoc : m_pDoc->m_mapConcepts) {
        const auto* pConcept = dynamic_cast<const CConcept*>(assoc.value);
        // Concepts are linked by number: if the disorders concept has number 7, each concept with
        // parent number 7 is listed as a classification. Deeper descendants are not.
        if (pConcept != nullptr && pConcept->m_nParentNumber == pDisorders->m_nNumber) {
            m_wndClassifications.AddString(pConcept->m_strCaption);
        }
    }
}

void CDiseaseSelectDlg::OnIndependent() {
    m_wndClassifications.EnableWindow(false);
    FillAllDiseases();
}

void CDiseaseSelectDlg::OnByClassification() {
    // The offered diseases stay until a classification is selected.
    m_wndClassifications.EnableWindow(true);
}

void CDiseaseSelectDlg::OnSelectClassification() {
    const int nSel = m_wndClassifications.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    // Stays null when the caption is not in the index; the offered list is then emptied and left
    // so.
    const CConcept* pClassification = nullptr;
    m_pDoc->m_mapByCaption.Lookup(m_wndClassifications.GetText(nSel), pClassification);
    m_wndDiseases.ResetContent();
    if (pClassification == nullptr) {
        return;
    }
    // The same parent test one level down. It walks the caption index, so the key is already the
    // text to show. The chosen list is not touched, and diseases can be gathered from several
    // classifications in turn.
    for (const auto& assoc : m_pDoc->m_mapByCaption) {
        const auto* pConcept = dynamic_cast<const CConcept*>(assoc.value);
        if (pConcept != nullptr && pConcept->m_nParentNumber == pClassification->m_nNumber) {
            m_wndDiseases.AddString(assoc.key);
        }
    }
}

void CDiseaseSelectDlg::AddDisease(const std::string& strCaption) {
    // Leaving before both steps below keeps a repeated disease from being added to the list or
    // assigned again.
    if (HoldsItem(m_wndChosen, strCaption)) {
        return;
    }
    m_wndChosen.AddString(strCaption);
    AssignValue(*m_pDoc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty, strCaption);
}

// The button follows the number of chosen diseases, so each handler that changes the chosen list
// must call this afterwards. AddDisease does not, which lets OnAddAll update once after its loop.
void CDiseaseSelectDlg::UpdateTreatmentButton() {
    GetButton(IDC_TREATMENT_SYSTEM).EnableWindow(m_wndChosen.GetCount() > 0);
}

void CDiseaseSelectDlg::OnAddOne() {
    const int nSel = m_wndDiseases.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    AddDisease(m_wndDiseases.GetText(nSel));
    UpdateTreatmentButton();
}

void CDiseaseSelectDlg::OnAddAll() {
    for (const std::string& strCaption : m_wndDiseases.GetItems()) {
        AddDisease(strCaption);
    }
    UpdateTreatmentButton();
}

void CDiseaseSelectDlg::OnRemoveOne() {
    const int nSel = m_wndChosen.GetCurSel();
    if (nSel == LB_ERR) {
        return;
    }
    // The text must be read before the row is deleted. With A, B, C chosen and row 1 selected, B
    // is removed; after DeleteString, row 1 would be C.
    RemoveValue(*m_pDoc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty,
                m_wndChosen.GetText(nSel));
    m_wndChosen.DeleteString(nSel);
    UpdateTreatmentButton();
}

void CDiseaseSelectDlg::OnRemoveAll() {
    // Working memory is cleared value by value from the list's own items, so the list can be
    // emptied only after the loop.
    for (const std::string& strCaption : m_wndChosen.GetItems()) {
        RemoveValue(*m_pDoc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty, strCaption);
    }
    m_wndChosen.ResetContent();
    UpdateTreatmentButton();
}

void CDiseaseSelectDlg::OnTreatmentSystem() {
    // Preparation comes first because the screens read the slots it readies. The screens are modal
    // and run inside the second call; this dialog stays open beneath them, and another press
    // prepares everything again from the confirmed values.
    PrepareTreatment(*m_pDoc, ETreatmentReset::EmptyMatchingSlots);
    OpenTreatmentScreens(*m_pDoc);
}

void CDiseaseSelectDlg::OnHelp() {
    ShowHelp(*m_pDoc, kHelpDiseaseSelect);
}

// Closes with IDOK whether or not a disease was chosen, and leaves the confirmed values in working
// memory.
void CDiseaseSelectDlg::OnExit() {
    EndDialog(IDOK);
}
