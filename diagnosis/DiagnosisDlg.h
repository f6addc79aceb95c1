#pragma once

#include <string>
#include <string_view>

#include "diagnosis/PestExplanation.h"
#include "engine/ConclusionRecorder.h"
#include "kb/StringList.h"
#include "platform/Dialog.h"

class CConcept;
class CDoc2;
class CImageOb;
class CProperty;
class CZenkorDoc;

// Dialog 149, the diagnosis screen. The grower walks from an element (1084) to
// one of its properties (1086) to an observed phenomenon (1087); a double-click
// records the symptom in working memory and in the symptom grid (1106). After
// every change the phase's inference runs again: "pridect" fills the expected
// pests (1085) in the prediction phase, "Confirm" the confirmed pests (1097) in
// the confirmation phase that "الأمراض المؤكدة" (1102) starts. "جدول العلاج"
// (1104) hands the confirmed pests over to the treatment screens, "بداية تشخيص"
// (1103) starts again from nothing. "خروج" (1100) and Escape close it.
//
// The caller sets both documents before DoModal; the screen owns none of the
// document's objects. Texts are Windows-1256, compared byte for byte.
//
// Its operations live in five files by concern: DiagnosisDlg.cpp (opening and
// the element cascade), DiagnosisSymptoms.cpp (symptoms, grid, re-evaluation),
// DiagnosisPhases.cpp (the phases and the treatment table),
// DiagnosisPictures.cpp (pictures and help) and DiagnosisExplain.cpp ("لماذا؟",
// the context menu of both pest lists).
class CDiagnosisDlg : public CDialog {
  public:
    static constexpr int IDD = 149;

    CDiagnosisDlg();

    void SetDocuments(CZenkorDoc* pDoc, CDoc2* pDoc2);

    // New working memory, caption index, grid alignment, buttons, the plant's
    // age (the engine may ask for what it needs), the element list, and last
    // the young-plant image list.
    bool OnInitDialog() override;
    // Escape and the close box leave only once the grower agrees to lose the
    // symptoms recorded (MayDiscardCase); "خــروج" leaves at once.
    bool QueryCancel() override { return MayDiscardCase(); }

    // Opening and the cascade.
    void CalculatePlantAge();
    void FillElementList();
    void ClearSelectableConcepts();
    void OnSelchangeElements();
    void OnSelchangeProperties();

    // Symptoms and re-evaluation.
    void OnDblclkPhenomena();
    void RecordSymptom(const std::string& strElement, const std::string& strProperty,
                       const std::string& strValue);
    bool IsSymptomRecorded(const std::string& strElement, const std::string& strProperty,
                           const std::string& strValue) const;
    // The concept's first property (in map order) with this caption, or null.
    static CProperty* FindPropertyByCaption(const CConcept& owner, std::string_view strCaption);
    void AppendSymptomRow(const std::string& strElement, const std::string& strProperty,
                          const std::string& strValue);
    void PutSymptomRow(const std::string& strElement, const std::string& strProperty,
                       const std::string& strValue);
    void OnDeleteSymptom();
    void ForgetSymptom(const std::string& strConcept, const std::string& strProperty,
                       const std::string& strValue);
    void ClearSymptomGrid();
    void ReevaluateDiagnosis();
    void PredictPests();
    void ConfirmPests();
    void FillPestList(std::string_view strConcept, std::string_view strProperty);

    // Phases, new case, treatment table.
    void OnConfirmedDiseases();
    void BuildConfirmationElements();
    void OnStartDiagnosis();
    // True when no symptom is recorded, or the grower answers the question
    // whether to discard the case with Yes; its default answer keeps the case.
    bool MayDiscardCase();
    void OnTreatmentTable();

    // Pictures and help.
    bool IsImageAllowed(std::string_view strName) const;
    bool HasAllowedImage(const CImageOb& image) const;
    void OnSelchangeExpected();
    void OnSelchangeConfirmed();
    void ShowPestPicture(CListBox& list);
    void OnHelp();

    // "لماذا؟" for the selected pest of the list (expected or confirmed).
    void OnWhy(CListBox& list);
    // The symptom grid's filled rows.
    std::vector<CSymptomRow> RecordedSymptoms() const;

    CZenkorDoc* m_pDoc = nullptr;
    CDoc2* m_pDoc2 = nullptr;  // kept for the screens' contract; never read
    // 0: prediction, 1: confirmation.
    int m_nPhase = 0;
    // From ("plant", "age") after "CalculateAge"; m_bPlantAgeKnown is false when
    // the slot gave no value, and an unknown age restricts nothing.
    int m_nPlantAge = 0;
    bool m_bPlantAgeKnown = false;
    // The only pictures shown while the plant is young; filled once at opening.
    CStringList m_listYoungPlantImages;

    CListBox& m_wndElements;
    CListBox& m_wndProperties;
    CListBox& m_wndPhenomena;
    CListBox& m_wndExpected;
    CListBox& m_wndConfirmed;
    CMSFlexGrid& m_wndSymptoms;

    // Which rules concluded what in the last "pridect" and "Confirm" runs.
    CConclusionRecorder m_recPrediction;
    CConclusionRecorder m_recConfirmation;

  private:
    // Whether an element with this caption may be offered at the current age:
    // "القرون" (the pods) waits until the plant is 45 days old.
    bool IsElementOffered(std::string_view strCaption) const;
    // The young-plant rule, read afresh from working memory.
    bool IsPlantYoung() const;
    void GovernPictureButton(CListBox& list, CButton& button);
    CConcept* ConceptOfCaption(std::string_view strCaption) const;
    void ResetResultLists();
    void OfferExplanations();
};
