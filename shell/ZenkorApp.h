#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/MessageBoxReportPort.h"
#include "platform/Settings.h"
#include "shell/MainFrame.h"

class CClock;
class CDoc2;
class CZenkorDoc;

// The application: start-up, the main screen, exit. It works through the
// platform backend that is installed when Run is called (Qt in the program,
// the script backend in tests).
class CZenkorApp {
  public:
    static constexpr const char* kKnowledgeBaseFile = "Fulbex.KB";
    // Exit status when the program cannot start (no knowledge base, no main screen).
    static constexpr int kExitFailure = 1;

    CZenkorApp();
    ~CZenkorApp();
    CZenkorApp(const CZenkorApp&) = delete;
    CZenkorApp& operator=(const CZenkorApp&) = delete;

    // Start-up, then the main screen until it closes, then exit. The command
    // line is read and ignored: the knowledge base is always "Fulbex.KB" of the
    // current directory. Returns the exit status: 0, or kExitFailure when
    // "Fulbex.KB" could not be opened (its message has been shown) or the main
    // screen could not be shown.
    int Run(const std::vector<std::string>& listArgs);

    // The engine's "now" for the whole run (a fixed day for scripted sessions);
    // null, the default, is the local clock. Not owned; set before Run.
    void SetClock(const CClock* pClock) { m_pClock = pClock; }

    // What start-up made; null before, and for the knowledge base after a failed open.
    CZenkorDoc* GetDocument() const { return m_pDoc.get(); }
    CDoc2* GetDoc2() const { return m_pDoc2.get(); }
    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
    const CRecentFileList& GetRecentFiles() const { return m_recentFiles; }

  private:
    bool OpenKnowledgeBase();
    void OpenWorkingMemories();
    void ExitInstance();

    const CClock* m_pClock = nullptr;
    CMessageBoxReportPort m_reportPort;
    CRecentFileList m_recentFiles;
    std::unique_ptr<CZenkorDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CDoc2> m_pDoc2;
};
