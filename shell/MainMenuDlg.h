#pragma once

#include "platform/Dialog.h"

class CDoc2;
class CZenkorDoc;

// Dialog 162, the main screen: opens the information screens, starts the
// plant-care program, and will open the diagnosis and treatment systems.
// Closing it ("خروج", Escape) ends the program. The view sets both documents
// before the run; they are never changed.
class CMainMenuDlg : public CDialog {
  public:
    static constexpr int IDD = 162;

    CMainMenuDlg();

    void SetDocuments(CZenkorDoc* pDoc, CDoc2* pDoc2);

    void OnAboutSystem();
    void OnExperts();
    void OnTeam();
    void OnDiagnosis();
    void OnTreatment();
    void OnPlantCare();
    void OnExit();

    CZenkorDoc* m_pDoc = nullptr;
    CDoc2* m_pDoc2 = nullptr;
};
