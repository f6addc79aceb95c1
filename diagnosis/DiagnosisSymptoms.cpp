// The diagnosis screen's symptoms: choosing and deleting them, the symptom grid
// that mirrors them, and the re-evaluation after every change.
#include "diagnosis/DiagnosisDlg.h"

#include <algorithm>
#include "diagnosis/DiagnosisIds.h"
#include "engine/Engine.h"
#include "engine/Notation.h"
#include "engine/SystemNames.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

using namespace Diagnosis;

namespace {

// RecordedSymptoms reads the same columns by the bare numbers 0, 1 and 2, so a change of order
// must be made there too.
constexpr long kColElement = 0;
constexpr long kColProperty = 1;
constexpr long kColValue = 2;

// The symptom's entry in the record order: a single value has one entry per
// slot, a multi-valued slot one per value.
template <typename List>
auto FindInRecordOrder(List& listOrder, const std::string& strSlot, bool bMulti,
                       const std::string& strValue) {
    // For a single-valued slot the value is ignored, so a new value finds the old entry and can
    // replace it. For a multi-valued slot holding A and B, a search for C finds nothing and C
    // becomes an entry of its own.
    return std::find_if(listOrder.begin(), listOrder.end(), [&](const auto& entry) {
        return entry.first == strSlot && (!bMulti || entry.second == strValue);
    });
}

}  // namespace

// The three selections are captions and a value; all must be present. A new symptom goes into
// working memory first, then into the grid, and the inference runs last so that it sees the new
// fact.
void CDiagnosisDlg::OnDblclkPhenomena() {
    const int nElement = m_wndElements.GetCurSel();
    const int nProperty = m_wndProperties.GetCurSel();
    const int nValue = m_wndPhenomena.GetCurSel();
    if (nElement == LB_ERR || nProperty == LB_ERR || nValue == LB_ERR) {
        return;
    }
    const std::string strElement = m_wndElements.GetText(nElement);
    const std::string strProperty = m_wndProperties.GetText(nProperty);
    const std::string strValue = m_wndPhenomena.GetText(nValue);
    if (!IsSymptomRecorded(strElement, strProperty, strValue)) {
        RecordSymptom(strElement, strProperty, strValue);
        const CConcept* pConcept = ConceptOfCaption(strElement);
        const CProperty* pProperty =
            pConcept == nullptr ? nullptr : FindPropertyByCaption(*pConcept, strProperty);
        if (pProperty != nullptr) {
            // A multi-valued property gets a row per value, while a single-valued one keeps one
            // row whose value is overwritten, just as its entry in the record order is.
            if (pProperty->GetType() == kMultiValue) {
                AppendSymptomRow(strElement, strProperty, strValue);
            } else {
                PutSymptomRow(strElement, strProperty, strValue);
            }
        }
    }
    // Also for a repeat: the phase's inference runs again on the same facts.
    ReevaluateDiagnosis();
}

// Translates the captions into the names that working memory uses. If either is unknown nothing is
// recorded, and the caller makes the same lookup and adds no row.
void CDiagnosisDlg::RecordSymptom(const std::string& strElement, const std::string& strProperty,
                                  const std::string& strValue) {
    const CConcept* pConcept = ConceptOfCaption(strElement);
    const CProperty* pProperty =
        pConcept == nullptr ? nullptr : FindPropertyByCaption(*pConcept, strProperty);
    if (pProperty == nullptr) {
        return;
    }
    AssignValue(*m_pDoc, pConcept->m_strName, pProperty->m_strName, strValue);
    // The order for the printed programme, as the grid keeps it: a single
    // value takes the place of the one it replaces.
    auto& listOrder = m_pDoc->m_listRecordOrder;
    const std::string strSlot = SlotKey(pConcept->m_strName, pProperty->m_strName);
    auto at = FindInRecordOrder(listOrder, strSlot, pProperty->GetType() == kMultiValue, strValue);
    if (at == listOrder.end()) {
        listOrder.emplace_back(strSlot, strValue);
    } else {
        // Overwriting in place keeps the entry's position: if leaf colour was recorded first and
        // is changed later, it still comes first.
        at->second = strValue;
    }
}

// A multi-valued slot is searched for the value, a single-valued one compared by its first value.
// A different value for a single-valued property therefore counts as not recorded, which lets the
// double-click replace it.
bool CDiagnosisDlg::IsSymptomRecorded(const std::string& strElement, const std::string& strProperty,
                                      const std::string& strValue) const {
    const CConcept* pConcept = ConceptOfCaption(strElement);
    const CProperty* pProperty =
        pConcept == nullptr ? nullptr : FindPropertyByCaption(*pConcept, strProperty);
    if (pProperty == nullptr) {
        return false;
    }
    const CValueList* pSlot = FindSlot(*m_pDoc, SlotKey(pConcept->m_strName, pProperty->m_strName));
    // The size is tested before PeekFirstValue, which needs a value to look at.
    if (pSlot == nullptr || pSlot->GetSize() == 0) {
        return false;
    }
    if (pProperty->GetType() == kMultiValue) {
        return SlotHolds(*pSlot, strValue);
    }
    return PeekFirstValue(*pSlot) == strValue;
}

CProperty* CDiagnosisDlg::FindPropertyByCaption(const CConcept& owner,
                                                std::string_view strCaption) {
    for (const auto& [strKey, pObject] : owner.m_mapProperties) {
        CProperty* pProperty = dynamic_cast<CProperty*>(pObject);
        if (pProperty != nullptr && pProperty->m_strCaption == strCaption) {
            return pProperty;
        }
    }
    return nullptr;
}

// The grid's last row is kept blank, and that row is the one filled. With 2 rows, the symptom goes
// into row 1 and the count becomes 3, leaving row 2 blank for the next.
void CDiagnosisDlg::AppendSymptomRow(const std::string& strElement, const std::string& strProperty,
                                     const std::string& strValue) {
    const long nRow = m_wndSymptoms.GetRows() - 1;
    m_wndSymptoms.SetTextMatrix(nRow, kColElement, strElement);
    m_wndSymptoms.SetTextMatrix(nRow, kColProperty, strProperty);
    m_wndSymptoms.SetTextMatrix(nRow, kColValue, strValue);
    m_wndSymptoms.SetRows(nRow + 2);
}

void CDiagnosisDlg::PutSymptomRow(const std::string& strElement, const std::string& strProperty,
                                  const std::string& strValue) {
    // Stops before the blank last row: with 4 rows it looks at rows 1 and 2, and row 3 is left to
    // AppendSymptomRow.
    for (long nRow = 1; nRow <= m_wndSymptoms.GetRows() - 2; ++nRow) {
        if (m_wndSymptoms.GetTextMatrix(nRow, kColElement) == strElement &&
            m_wndSymptoms.GetTextMatrix(nRow, kColProperty) == strProperty) {
            m_wndSymptoms.SetTextMatrix(nRow, kColValue, strValue);
            m_wndSymptoms.Refresh();
            return;
        }
    }
    AppendSymptomRow(strElement, strProperty, strValue);
}

// The texts are copied out before the row is removed, because they are the only link from the grid
// to the working memory. Every refusal comes before the first change, so grid and memory stay in
// step.
void CDiagnosisDlg::OnDeleteSymptom() {
    const long nRow = m_wndSymptoms.GetRow();
    const std::string strElement = m_wndSymptoms.GetTextMatrix(nRow, kColElement);
    const std::string strProperty = m_wndSymptoms.GetTextMatrix(nRow, kColProperty);
    const std::string strValue = m_wndSymptoms.GetTextMatrix(nRow, kColValue);
    if (strElement.empty() || strProperty.empty() || strValue.empty()) {
        return;  // the empty last row, among others
    }
    const CConcept* pConcept = ConceptOfCaption(strElement);
    const CProperty* pProperty =
        pConcept == nullptr ? nullptr : FindPropertyByCaption(*pConcept, strProperty);
    if (pProperty == nullptr) {
        return;
    }
    if (m_nPhase == kPhaseConfirmation) {
        // Only what the confirmation currently offers may go.
        CConcept* pCopy = nullptr;
        if (!m_pDoc->m_mapAskable.Lookup(pConcept->m_strName, pCopy) ||
            !pCopy->m_mapProperties.Contains(pProperty->m_strName)) {
            return;
        }
    }
    // Memory, record order and grid are all updated before the inference runs again, so the pests
    // are judged without the deleted symptom.
    ForgetSymptom(pConcept->m_strName, pProperty->m_strName, strValue);
    m_wndSymptoms.RemoveItem(nRow);
    m_wndSymptoms.Refresh();
    ReevaluateDiagnosis();
}

// Takes names, not captions, unlike RecordSymptom. It removes the symptom from the record order as
// well as from working memory, so that the printed programme does not list it.
void CDiagnosisDlg::ForgetSymptom(const std::string& strConcept, const std::string& strProperty,
                                  const std::string& strValue) {
    CConcept* pConcept = nullptr;
    CProperty* pProperty = nullptr;
    if (!m_pDoc->m_mapConcepts.Lookup(strConcept, pConcept) ||
        !pConcept->m_mapProperties.Lookup(strProperty, pProperty)) {
        return;
    }
    const CValueList* pSlot = FindSlot(*m_pDoc, SlotKey(strConcept, strProperty));
    if (pSlot == nullptr) {
        return;
    }
    const std::string strSlot = SlotKey(strConcept, strProperty);
    const bool bMulti = pProperty->GetType() == kMultiValue;
    auto& listOrder = m_pDoc->m_listRecordOrder;
    auto at = FindInRecordOrder(listOrder, strSlot, bMulti, strValue);
    if (at != listOrder.end()) {
        listOrder.erase(at);
    }
    // A single-valued slot holds nothing else worth keeping, so it goes as a whole.
    if (!bMulti) {
        RemoveValues(*m_pDoc, strConcept, strProperty);
        return;
    }
    // Equal values are the same text, so which of them goes makes no difference.
    RemoveValue(*m_pDoc, strConcept, strProperty, strValue);
    // The slot is looked up again after the removal instead of trusting the earlier pointer. If
    // its last value has gone, the slot is cleared through RemoveValues, as for a single-valued
    // property.
    pSlot = FindSlot(*m_pDoc, SlotKey(strConcept, strProperty));
    if (pSlot != nullptr && pSlot->GetSize() == 0) {
        RemoveValues(*m_pDoc, strConcept, strProperty);
    }
}

// Shrinks the grid from the end to two rows: with 5 rows, rows 4, 3 and 2 go in turn. Row 1 is
// blanked and not removed, because AppendSymptomRow needs a blank last row to write into.
void CDiagnosisDlg::ClearSymptomGrid() {
    while (m_wndSymptoms.GetRows() > 2) {
        m_wndSymptoms.RemoveItem(m_wndSymptoms.GetRows() - 1);
        m_wndSymptoms.Refresh();
    }
    for (long nCol : {kColElement, kColProperty, kColValue}) {
        m_wndSymptoms.SetTextMatrix(1, nCol, "");
    }
}

// The phase alone decides which inference runs; in confirmation the expected pests stay as the
// last prediction left them.
void CDiagnosisDlg::ReevaluateDiagnosis() {
    if (m_nPhase == kPhaseConfirmation) {
        ConfirmPests();
    } else {
        PredictPests();
    }
}

// The former suspects are removed from the list, the working memory and the recorder before the
// run, so a pest no longer supported by the symptoms does not survive from the run before.
void CDiagnosisDlg::PredictPests() {
    m_wndExpected.ResetContent();
    RemoveValues(*m_pDoc, kSuspectedSlot.strConcept, kSuspectedSlot.strProperty);
    m_recPrediction.Clear();
    {
        // The block ends the recording scope right after the inference, so the recorder covers
        // this run only.
        CRecordingScope recording(*m_pDoc, m_recPrediction);
        RunInference(*m_pDoc, kInferencePredict);
    }
    FillPestList(kSuspectedSlot.strConcept, kSuspectedSlot.strProperty);
    // Confirmation can start only from expected pests, since BuildConfirmationElements draws its
    // questions from them.
    GetButton(IDC_CONFIRMED_DISEASES).EnableWindow(m_wndExpected.GetCount() > 0);
}

// Works as PredictPests does, on the confirmed slot and its own recorder, so the prediction's
// reasons remain available to OnWhy. It relies on the confirmation phase being set, because
// FillPestList picks the list by phase.
void CDiagnosisDlg::ConfirmPests() {
    m_wndConfirmed.ResetContent();
    RemoveValues(*m_pDoc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty);
    m_recConfirmation.Clear();
    {
        CRecordingScope recording(*m_pDoc, m_recConfirmation);
        RunInference(*m_pDoc, kInferenceConfirm);
    }
    FillPestList(kConfirmedSlot.strConcept, kConfirmedSlot.strProperty);
}

// The slot comes from the caller but the target list from m_nPhase, so the two must belong
// together. The list is not emptied here; both callers do that first. A missing slot adds nothing.
void CDiagnosisDlg::FillPestList(std::string_view strConcept, std::string_view strProperty) {
    CListBox& list = m_nPhase == kPhaseConfirmation ? m_wndConfirmed : m_wndExpected;
    if (const CValueList* pSlot = FindSlot(*m_pDoc, SlotKey(strConcept, strProperty))) {
        for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
            list.AddString(pSlot->GetValue(n)->GetText());
        }
    }
    // Set after either phase's run and even when the slot is missing; it depends on the confirmed
    // list alone, so expected pests never enable it.
    GetButton(IDC_TREATMENT_TABLE).EnableWindow(m_wndConfirmed.GetCount() > 0);
}
