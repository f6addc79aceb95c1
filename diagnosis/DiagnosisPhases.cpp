// The diagnosis screen's phases: entering confirmation, starting a new case,
// and the treatment table that hands over to the treatment screens.
#include "diagnosis/DiagnosisDlg.h"
#include "diagnosis/DiagnosisIds.h"
#include "engine/Engine.h"
#include "engine/SystemNames.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Property.h"
#include "kb/ZenkorDoc.h"
#include "platform/Backend.h"
#include "treatment/OpenTreatmentScreens.h"
#include "treatment/TreatmentPreparation.h"

using namespace Diagnosis;

// Enters confirmation with the recorded symptoms and the expected list kept; only earlier
// confirmed results go, from the list, the working memory and the recorder alike. No inference
// runs yet: the next symptom change triggers it through ReevaluateDiagnosis.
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

// The expected list must still be filled here, since its pests decide what is asked. The askable
// map is emptied first, so the elements of the prediction phase do not linger among those
// collected from the confirmation rules.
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
        // The age rule is applied again because this path does not go through FillElementList.
        if (pCopy != nullptr && IsElementOffered(pCopy->m_strCaption)) {
            m_wndElements.AddString(pCopy->m_strCaption);
        }
    }
    // The properties wait until the grower picks an element.
    m_wndElements.SetCurSel(0);
}

// The age is worked out again after the working memory is replaced, and before FillElementList,
// which filters by it. The phase goes back to prediction first, so later symptom changes fill the
// expected list.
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

bool CDiagnosisDlg::MayDiscardCase() {
    if (RecordedSymptoms().empty()) {
        return true;
    }
    static const std::string strQuestion =
        Cp1256::FromUtf8("سجلت أعراضا لهذه الحالة. هل تريد ترك الحالة وحذف ما سجلته؟");
    return ShowMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// The preparation comes first, as the screens are opened on the same document. The button is
// enabled only while the confirmed list has entries.
void CDiagnosisDlg::OnTreatmentTable() {
    PrepareTreatment(*m_pDoc, ETreatmentReset::RemoveKnownSlots);
    OpenTreatmentScreens(*m_pDoc);
}
