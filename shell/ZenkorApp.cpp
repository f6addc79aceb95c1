#include "shell/ZenkorApp.h"

#include <filesystem>
#include <system_error>

#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"
#include "platform/Backend.h"

CZenkorApp::CZenkorApp() = default;

CZenkorApp::~CZenkorApp() = default;

int CZenkorApp::Run(const std::vector<std::string>& listArgs) {
    // Controls, their look and the backend that draws them are the platform's;
    // the settings live under the application title in the user's store.
    CSettingsStore& settings = GetBackend().Settings();
    m_recentFiles.ReadList(settings);

    // A file named on the command line (say, another ".kb" opened from the
    // desktop) is not opened: this program has exactly one knowledge base.
    (void)listArgs;

    if (!OpenKnowledgeBase()) {
        return kExitFailure;
    }
    OpenWorkingMemories();

    // The frame stays out of sight; the user only ever works in the screens.
    m_pFrame->ShowWindow(false);
    m_pFrame->RemoveMenu();
    m_pFrame->ShowScrollBars(false);
    m_pFrame->DragAcceptFiles(true);

    const int nResult = m_pFrame->GetView().StartMainScreen(*m_pDoc2);
    ExitInstance();
    return nResult == -1 ? kExitFailure : 0;
}

bool CZenkorApp::OpenKnowledgeBase() {
    // Made absolute against the current directory, so that the message of a
    // failed open names the full path and help pages are found next to the file.
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    path /= kKnowledgeBaseFile;
    const std::string strPath = path.string();

    m_pDoc = std::make_unique<CZenkorDoc>();
    m_pFrame = std::make_unique<CMainFrame>();
    m_pFrame->GetView().SetClock(m_pClock);
    m_pDoc->AddView(&m_pFrame->GetView());
    m_pDoc->SetReportPort(&m_reportPort);
    if (!m_pDoc->OnOpenDocument(strPath)) {
        m_pFrame.reset();
        m_pDoc.reset();
        return false;
    }
    m_pDoc->SetPathName(strPath);
    m_recentFiles.Add(strPath);
    return true;
}

void CZenkorApp::OpenWorkingMemories() {
    m_pDoc2 = std::make_unique<CDoc2>();
    m_pDoc2->SetReportPort(&m_reportPort);
    // The bare name, relative to the current directory, is also what a failure names.
    if (!m_pDoc2->Open()) {
        m_pDoc2->OnNewDocument();
    }
}

void CZenkorApp::ExitInstance() {
    CSettingsStore& settings = GetBackend().Settings();
    m_recentFiles.WriteList(settings);
    settings.Flush();
}
