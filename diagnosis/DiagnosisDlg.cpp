/*
 * Opens the diagnosis screen and runs its cascade from element to property to phenomenon. Opening
 * starts a fresh working memory, derives the plant's age by inference and then fills the element
 * list, which the age restricts. The document's askable map holds trimmed copies of the concepts
 * with only the properties the grower may be asked about, and the lists are filled from those
 * copies. The list boxes hold captions only, so each selection change resolves a caption to its
 * concept through the caption index, then finds the copy by the concept's name. Each level refills
 * the one below it, so a change at the top runs down to the phenomena.
 */
#include "diagnosis/DiagnosisDlg.h"

#include "diagnosis/DiagnosisIds.h"
#include "diagnosis/PlantAge.h"
#include "engine/Engine.h"
#include "engine/SystemNames.h"
#include "engine/YoungPlantImages.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Property.h"
#include "kb/ZenkorDoc.h"

using namespace Diagnosis;

// The literal is converted once, on the first call, because captions in the knowledge base are
// Windows-1256 and are compared byte for byte; the static keeps the returned reference valid.
const std::string& Diagnosis::PodsCaption() {
    static const std::string strPods = Cp1256::FromUtf8("القرون");
    return strPods;
}

// The control references are bound in the initializer list, before the handlers that use them are
// registered and before OfferExplanations attaches the menus to the two pest lists.
CDiagnosisDlg::CDiagnosisDlg()
    : CDialog(IDD),
      m_wndElements(GetListBox(IDC_ELEMENTS)),
      m_wndProperties(GetListBox(IDC_PROPERTIES)),
      m_wndPhenomena(GetListBox(IDC_PHENOMENA)),
      m_wndExpected(GetListBox(IDC_EXPECTED)),
      m_wndConfirmed(GetListBox(IDC_CONFIRMED)),
      m_wndSymptoms(GetGrid(IDC_SYMPTOMS)) {
    OnSelChange(IDC_ELEMENTS, [this] { OnSelchangeElements(); });
    OnSelChange(IDC_PROPERTIES, [this] { OnSelchangeProperties(); });
    OnDblClk(IDC_PHENOMENA, [this] { OnDblclkPhenomena(); });
    OnSelChange(IDC_EXPECTED, [this] { OnSelchangeExpected(); });
    OnSelChange(IDC_CONFIRMED, [this] { OnSelchangeConfirmed(); });
    OnClicked(IDC_EXPECTED_PICTURE, [this] { ShowPestPicture(m_wndExpected); });
    OnClicked(IDC_CONFIRMED_PICTURE, [this] { ShowPestPicture(m_wndConfirmed); });
    OnClicked(IDC_DELETE, [this] { OnDeleteSymptom(); });
    // The question is asked here and not in OnStartDiagnosis, so a direct call of that method
    // drops the case unasked.
    OnClicked(IDC_START_DIAGNOSIS, [this] {
        if (MayDiscardCase()) {
            OnStartDiagnosis();
        }
    });
    OnClicked(IDC_CONFIRMED_DISEASES, [this] { OnConfirmedDiseases(); });
    OnClicked(IDC_TREATMENT_TABLE, [this] { OnTreatmentTable(); });
    OnClicked(IDC_HELP, [this] { OnHelp(); });
    OnClicked(IDC_EXIT, [this] { OnOK(); });
    OfferExplanations();
}

void CDiagnosisDlg::SetDocuments(CZenkorDoc* pDoc, CDoc2* pDoc2) {
    m_pDoc = pDoc;
    m_pDoc2 = pDoc2;
}

// The order matters: the age inference needs the new working memory, the element list needs the
// age, and filling it already resolves captions through the index.
bool CDiagnosisDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pDoc == nullptr) {  // the caller forgot SetDocuments: nothing to diagnose with
        EndDialog(IDCANCEL);
        return true;
    }
    m_pDoc->NewWorkingMemory();
    CenterWindow();
    m_pDoc->BuildCaptionIndex();
    for (long nCol = 0; nCol < 3; ++nCol) {
        m_wndSymptoms.SetColAlignment(nCol, flexAlignCenterCenter);
    }
    GetButton(IDC_CONFIRMED_DISEASES).EnableWindow(false);
    GetButton(IDC_TREATMENT_TABLE).EnableWindow(false);
    m_nPhase = kPhasePrediction;
    CalculatePlantAge();
    FillElementList();

    // Emptied first, so that opening the same dialog object again does not double the names.
    m_listYoungPlantImages.RemoveAll();
    for (const char* pszName : kYoungPlantImages) {
        m_listYoungPlantImages.AddTail(pszName);
    }
    return true;
}

// An unknown age is stored as 0, so m_nPlantAge means something only while m_bPlantAgeKnown is
// true.
void CDiagnosisDlg::CalculatePlantAge() {
    RunInference(*m_pDoc, kInferenceCalculateAge);
    const std::optional<int> nAge = ReadPlantAge(*m_pDoc);
    m_bPlantAgeKnown = nAge.has_value();
    m_nPlantAge = nAge.value_or(0);
}

// With a known age of 44 the pods are held back; at 45, or with no known age, they are offered.
// Every other caption passes at any age.
bool CDiagnosisDlg::IsElementOffered(std::string_view strCaption) const {
    return !(m_bPlantAgeKnown && m_nPlantAge < kPodsFromAge && strCaption == PodsCaption());
}

void CDiagnosisDlg::ResetResultLists() {
    m_wndElements.ResetContent();
    m_wndProperties.ResetContent();
    m_wndPhenomena.ResetContent();
    m_wndExpected.ResetContent();
    m_wndConfirmed.ResetContent();
}

// A concept is listed only if at least one of its properties has the user among its sources. Its
// copy is made when the first such property turns up, and further ones are added to the same copy.
void CDiagnosisDlg::FillElementList() {
    ResetResultLists();
    ClearSelectableConcepts();
    for (const auto& [strName, pObject] : m_pDoc->m_mapConcepts) {
        const CConcept* pConcept = dynamic_cast<const CConcept*>(pObject);
        if (pConcept == nullptr) {
            continue;
        }
        CConcept* pCopy = nullptr;
        for (const auto& [strProperty, pPropertyObject] : pConcept->m_mapProperties) {
            const CProperty* pProperty = dynamic_cast<const CProperty*>(pPropertyObject);
            if (pProperty == nullptr || !pProperty->m_listSources.Contains(kUserSource)) {
                continue;
            }
            // The lookup runs only until pCopy is set, so the caption is added once per concept
            // however many properties follow.
            if (pCopy == nullptr && !m_pDoc->m_mapAskable.Lookup(strName, pCopy)) {
                if (!IsElementOffered(pConcept->m_strCaption)) {
                    break;  // none of its properties is offered either
                }
                m_wndElements.AddString(pConcept->m_strCaption);
                pCopy = m_pDoc->MakeAskableConcept();
                pCopy->m_strName = pConcept->m_strName;
                pCopy->m_strCaption = pConcept->m_strCaption;
                // Filed under the concept map's key, while the cascade looks it up by m_strName:
                // the two must be the same text.
                m_pDoc->m_mapAskable.SetAt(strName, pCopy);
            }
            if (!pCopy->m_mapProperties.Contains(strProperty)) {
                CProperty* pTrimmed = m_pDoc->MakeAskableProperty();
                pTrimmed->m_strName = pProperty->m_strName;
                pTrimmed->m_strCaption = pProperty->m_strCaption;
                pTrimmed->m_mapAllowedValues = pProperty->m_mapAllowedValues;
                pCopy->m_mapProperties.SetAt(strProperty, pTrimmed);
            }
        }
    }
    // The cascade is run by hand after the selection is set, so that properties and phenomena
    // match the first element; with an empty element list it clears both.
    m_wndElements.SetCurSel(0);
    OnSelchangeElements();
}

void CDiagnosisDlg::ClearSelectableConcepts() {
    m_pDoc->ClearAskable();
}

CConcept* CDiagnosisDlg::ConceptOfCaption(std::string_view strCaption) const {
    CConcept* pConcept = nullptr;
    m_pDoc->m_mapByCaption.Lookup(strCaption, pConcept);
    return pConcept;
}

// Lists the properties of the trimmed copy, not of the full concept, so a property the grower may
// not be asked about does not appear.
void CDiagnosisDlg::OnSelchangeElements() {
    m_wndProperties.ResetContent();
    const int nElement = m_wndElements.GetCurSel();
    const CConcept* pConcept =
        nElement == LB_ERR ? nullptr : ConceptOfCaption(m_wndElements.GetText(nElement));
    CConcept* pCopy = nullptr;
    if (pConcept != nullptr && m_pDoc->m_mapAskable.Lookup(pConcept->m_strName, pCopy)) {
        for (const auto& [strKey, pObject] : pCopy->m_mapProperties) {
            if (const CProperty* pProperty = dynamic_cast<const CProperty*>(pObject)) {
                m_wndProperties.AddString(pProperty->m_strCaption);
            }
        }
        m_wndProperties.SetCurSel(0);
    }
    // With no property listed the phenomena of the former one must go too.
    OnSelchangeProperties();
}

void CDiagnosisDlg::OnSelchangeProperties() {
    m_wndPhenomena.ResetContent();
    const int nElement = m_wndElements.GetCurSel();
    const int nProperty = m_wndProperties.GetCurSel();
    if (nElement == LB_ERR || nProperty == LB_ERR) {
        return;
    }
    const CConcept* pConcept = ConceptOfCaption(m_wndElements.GetText(nElement));
    CConcept* pCopy = nullptr;
    if (pConcept == nullptr || !m_pDoc->m_mapAskable.Lookup(pConcept->m_strName, pCopy)) {
        return;
    }
    const std::string strProperty = m_wndProperties.GetText(nProperty);
    // Two properties of one element may share a caption: both contribute.
    for (const auto& [strKey, pObject] : pCopy->m_mapProperties) {
        const CProperty* pProperty = dynamic_cast<const CProperty*>(pObject);
        if (pProperty == nullptr || pProperty->m_strCaption != strProperty) {
            continue;
        }
        // The key of each allowed value is shown, not its mapped text, because OnDblclkPhenomena
        // records the list's text as the symptom's value.
        for (const auto& [strValue, strText] : pProperty->m_mapAllowedValues) {
            m_wndPhenomena.AddString(std::string(strValue));
        }
    }
    m_wndPhenomena.SetCurSel(0);
}
