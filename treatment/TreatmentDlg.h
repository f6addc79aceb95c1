#pragma once

#include <string>

#include "platform/Dialog.h"

class CZenkorDoc;

// Dialog 160, the treatment programme: the chosen materials with the
// concentration and method of the selected one (the knowledge base's
// defaults, never working memory), the recommended advice, and the confirmed
// diseases the last selected material or advice concerns. Selecting an
// advice leaves it alone in "Advices-Value" and runs "IsRecommendedWhen".
// The caller sets m_pDoc before the run. Printing, an addition of ours, takes
// the lists as they stand and leaves working memory as it was.
class CTreatmentDlg : public CDialog {
  public:
    static constexpr int IDD = 160;
    // Controls.
    static constexpr int IDC_MATERIALS = 1107;
    static constexpr int IDC_CONCENTRATION = 1110;
    static constexpr int IDC_METHOD = 1111;
    static constexpr int IDC_ADVICE = 1108;
    static constexpr int IDC_TREATED_PESTS = 1109;
    static constexpr int IDC_HELP = 2;
    static constexpr int IDC_EXIT = 1;
    static constexpr int IDC_PRINT = 1112;

    CTreatmentDlg();

    bool OnInitDialog() override;

    void OnSelectMaterial();
    void OnSelectAdvice();
    void OnHelp();
    void OnExit();
    // "طباعة" (Ctrl+P): the programme as shown, to the printer or a PDF file
    // (TreatmentPrint.cpp).
    void OnPrint();

    CZenkorDoc* m_pDoc = nullptr;
    CListBox& m_wndMaterials;
    CListBox& m_wndAdvice;
    CListBox& m_wndTreatedPests;
    // What the read-only fields show for the selected material.
    std::string m_strConcentration;
    std::string m_strMethod;
};
