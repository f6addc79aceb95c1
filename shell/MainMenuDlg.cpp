#include "shell/MainMenuDlg.h"

#include "diagnosis/DiagnosisDlg.h"
#include "platform/Backend.h"
#include "shell/AboutSystemDlg.h"
#include "shell/ExpertsDlg.h"
#include "shell/TeamDlg.h"
#include "treatment/DiseaseSelectDlg.h"

namespace {
constexpr int IDC_ABOUT = 1113;
constexpr int IDC_EXPERTS = 1115;
constexpr int IDC_TEAM = 1116;
constexpr int IDC_DIAGNOSIS = 1117;
constexpr int IDC_TREATMENT = 1118;
constexpr int IDC_PLANT_CARE = 1119;
constexpr int IDC_EXIT = 1120;

// The plant-care program, a separate program started from the current directory.
constexpr const char* kPlantCareProgram = "Plantara.exe";
}  // namespace

CMainMenuDlg::CMainMenuDlg() : CDialog(IDD) {
    OnClicked(IDC_ABOUT, [this] { OnAboutSystem(); });
    OnClicked(IDC_EXPERTS, [this] { OnExperts(); });
    OnClicked(IDC_TEAM, [this] { OnTeam(); });
    OnClicked(IDC_DIAGNOSIS, [this] { OnDiagnosis(); });
    OnClicked(IDC_TREATMENT, [this] { OnTreatment(); });
    OnClicked(IDC_PLANT_CARE, [this] { OnPlantCare(); });
    OnClicked(IDC_EXIT, [this] { OnExit(); });
}

void CMainMenuDlg::SetDocuments(CZenkorDoc* pDoc, CDoc2* pDoc2) {
    m_pDoc = pDoc;
    m_pDoc2 = pDoc2;
}

void CMainMenuDlg::OnAboutSystem() {
    CAboutSystemDlg dlg;
    dlg.DoModal();
}

void CMainMenuDlg::OnExperts() {
    CExpertsDlg dlg;
    dlg.DoModal();
}

void CMainMenuDlg::OnTeam() {
    CTeamDlg dlg;
    dlg.DoModal();
}

void CMainMenuDlg::OnDiagnosis() {
    if (m_pDoc == nullptr) {  // the view always sets it; a bare main screen has nothing to diagnose
        return;
    }
    CDiagnosisDlg dlg;
    dlg.SetDocuments(m_pDoc, m_pDoc2);
    dlg.DoModal();
}

void CMainMenuDlg::OnTreatment() {
    CDiseaseSelectDlg dlg;
    dlg.m_pDoc = m_pDoc;
    dlg.DoModal();
}

void CMainMenuDlg::OnPlantCare() {
    // Fire and forget: the outcome is not looked at and nothing is reported.
    ShellOpen(kPlantCareProgram);
}

void CMainMenuDlg::OnExit() {
    OnCancel();
}
