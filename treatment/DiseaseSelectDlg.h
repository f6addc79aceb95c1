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
    // Controls.
    static constexpr int IDC_CLASSIFICATIONS = 1127;
    static constexpr int IDC_DISEASES = 1125;
    static constexpr int IDC_CHOSEN = 1124;
    static constexpr int IDC_ADD_ONE = 1126;
    static constexpr int IDC_REMOVE_ONE = 1157;
    static constexpr int IDC_ADD_ALL = 1129;
    static constexpr int IDC_REMOVE_ALL = 1158;
    static constexpr int IDC_INDEPENDENT = 1163;
    static constexpr int IDC_BY_CLASSIFICATION = 1164;
    static constexpr int IDC_TREATMENT_SYSTEM = 1128;
    static constexpr int IDC_HELP = 4;
    static constexpr int IDC_EXIT = 1;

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
