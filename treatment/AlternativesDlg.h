#pragma once

#include "platform/Dialog.h"

class CZenkorDoc;

// Dialog 161: the grower chooses a material for each confirmed disease that
// more than one material treats. A chosen material takes every disease it
// treats off the waiting list and is appended to "Pesticide-PesticiedsName";
// giving it up brings them back. The caller sets m_pDoc before the run.
// "التالى" (the default button) and Escape both close the screen; "<<" is
// button 2 but has its own handler, so Escape never chooses.
class CAlternativesDlg : public CDialog {
  public:
    static constexpr int IDD = 161;
    // Controls.
    static constexpr int IDC_CHOSEN = 1108;
    static constexpr int IDC_ALTERNATIVES = 1112;
    static constexpr int IDC_TREATED_PESTS = 1111;
    static constexpr int IDC_CHOOSE = 2;
    static constexpr int IDC_GIVE_UP = 3;
    static constexpr int IDC_NEXT = 1;
    static constexpr int IDC_HELP = 4;

    CAlternativesDlg();

    bool OnInitDialog() override;

    void OnSelectTreatedPest();
    void OnChoose();
    void OnGiveUp();
    void OnNext();
    void OnHelp();

    CZenkorDoc* m_pDoc = nullptr;
    CListBox& m_wndChosen;
    CListBox& m_wndAlternatives;
    CListBox& m_wndTreatedPests;

  private:
    // The confirmed diseases that still need a choice.
    void FillTreatedPests();
    // Refills the waiting diseases, then takes off those a chosen material treats.
    void Refresh();
};
