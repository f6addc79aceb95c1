// The diagnosis screen's phases: entering confirmation, starting a new case,
// and the treatment table that hands over to the treatment screens.
#include "diagnosis/DiagnosisDlg.h"
#include "diagnosis/DiagnosisIds.h"
#include "engine/Engine.h"
#include "engine/SystemNames.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/ZenkorDoc.h"
#include "treatment/OpenTreatmentScreens.h"

using namespace Diagnosis;

void CDiagnosisDlg::OnConfirmedDiseases() {
    BuildConfirmationElements();
    m_wndConfirmed.ResetContent();
    RemoveValues(*m_pDoc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty);
    m_recConfirmation.Clear();
    m_nPhase = kPhaseConfirmation;
    GetButton(IDC_CONFIRMED_DISEASES).EnableWindow(false);
    // The confirmed list is empty now, whatever an earlier run had confirmed.
    GetButton(IDC_TREATMENT_TABLE).EnableWindow(false);
}

void CDiagnosisDlg::BuildConfirmationElements() {
    m_wndElements.ResetContent();
    m_wndProperties.ResetContent();
    m_wndPhenomena.ResetContent();
    ClearSelectableConcepts();
    for (int n = 0; n < m_wndExpected.GetCount(); ++n) {
        CollectConditionValues(*m_pDoc, kInferenceConfirm, m_wndExpected.GetText(n));
    }
    for (const auto& [strName, pObject] : m_pDoc->m_mapAskable) {
        const CConcept* pCopy = dynamic_cast<const CConcept*>(pObject);
        if (pCopy != nullptr && IsElementOffered(pCopy->m_strCaption)) {
            m_wndElements.AddString(pCopy->m_strCaption);
        }
    }
    // The properties wait until the grower picks an element.
    m_wndElements.SetCurSel(0);
}

void CDiagnosisDlg::OnStartDiagnosis() {
    ClearSymptomGrid();
    ResetResultLists();
    ClearSelectableConcepts();
    m_pDoc->NewWorkingMemory();
    m_recPrediction.Clear();
    m_recConfirmation.Clear();
    GetButton(IDC_CONFIRMED_DISEASES).EnableWindow(false);
    GetButton(IDC_TREATMENT_TABLE).EnableWindow(false);
    m_nPhase = kPhasePrediction;
    CalculatePlantAge();
    FillElementList();
}

void CDiagnosisDlg::OnTreatmentTable() {
    ClearTreatmentSlots(kConfirmedSlot.strConcept, kConfirmedSlot.strProperty);
    ClearTreatmentSlots(kBeanSpiderTreatedBySlot.strConcept, kBeanSpiderTreatedBySlot.strProperty);
    RemoveValues(*m_pDoc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty);
    RemoveValues(*m_pDoc, kAdviceSlot.strConcept, kAdviceSlot.strProperty);
    RunInference(*m_pDoc, kInferenceTreatedBy);
    RunInference(*m_pDoc, kInferenceTreat);
    RunInference(*m_pDoc, kInferenceRecommend);
    OpenTreatmentScreens(*m_pDoc);
}

void CDiagnosisDlg::ClearTreatmentSlots(std::string_view strConcept, std::string_view strProperty) {
    CConcept* pConcept = nullptr;
    CProperty* pProperty = nullptr;
    if (!m_pDoc->m_mapConcepts.Lookup(strConcept, pConcept) ||
        !pConcept->m_mapProperties.Lookup(strProperty, pProperty)) {
        return;
    }
    for (const auto& [strKey, strText] : pProperty->m_mapAllowedValues) {
        if (const CConcept* pTreated = ConceptOfCaption(strKey)) {
            RemoveValues(*m_pDoc, pTreated->m_strName, "Treated_By");
            RemoveValues(*m_pDoc, pTreated->m_strName, "Treat_Disorder");
        }
    }
}
