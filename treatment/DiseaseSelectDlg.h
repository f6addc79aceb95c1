#pragma once

#include <string>

#include "platform/Dialog.h"

class CZenkorDoc;

// Dialog 172, the entrance to treatment. The grower chooses the diseases to
// treat, from all bean diseases or by classification; each chosen disease is
// a value of "disorders-confirmed". "نظام العلاج" runs the treatment
// inferences and hands over to the alternative materials and programme
// screens. The caller sets m_pDoc before the run; opening starts a new
// working memory.
class CDiseaseSelectDlg : public CDialog {
  public:
    static constexpr int IDD = 172;

    CDiseaseSelectDlg();

    bool OnInitDialog() override;

    void OnIndependent();
    void OnByClassification();
    void OnSelectClassification();
    void OnAddOne();
    void OnAddAll();
    void OnRemoveOne();
    void OnRemoveAll();
    void OnTreatmentSystem();
    void OnHelp();
    void OnExit();

    CZenkorDoc* m_pDoc = nullptr;
    CListBox& m_wndClassifications;
    CListBox& m_wndDiseases;
    CListBox& m_wndChosen;

  private:
    void FillAllDiseases();
    void FillClassifications();
    // Adds the disease unless the chosen list already holds it.
    void AddDisease(const std::string& strCaption);
    void UpdateTreatmentButton();
};
