#pragma once

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/PrintJob.h"
#include "platform/Settings.h"

// A scripted run went wrong: a dialog opened that no test expected, a script
// left its dialog open, or a template was missing. Thrown so that the test
// stops right there with the reason.
class CScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The headless backend. Controls are plain models; DoModal hands the dialog,
// after its OnInitDialog, to the next handler a test queued for that template
// id. The handler acts as the user (UserClick, UserSelect, UserPressEscape...)
// and must end the dialog. A dialog that ends itself in OnInitDialog still
// takes its script from the queue (it did open) without running it; one that
// opens with nothing queued throws before its OnInitDialog. Message boxes and shell "open" requests
// are recorded for the test to read.
//
//   CScriptBackend backend;
//   CBackendScope scope(backend);
//   backend.Expect(152, [](CDialog& dlg) {
//       dlg.GetListBox(1100).UserSelect(0);
//       dlg.GetButton(IDOK).UserClick();
//   });
class CScriptBackend : public CPlatformBackend {
  public:
    using CScript = std::function<void(CDialog&)>;

    struct CMessage {
        std::string strText;     // Windows-1256 ('?' for a character it lacks)
        std::string strCaption;  // Windows-1256
        unsigned nType = 0;
        CMessageText text;  // the text exactly as shown, paths included
    };

    // Queues a handler for the next opening of dialog nIDTemplate.
    void Expect(int nIDTemplate, CScript script);
    // Handlers still queued (dialogs that were expected and did not open).
    int PendingCount() const;
    std::vector<int> PendingDialogs() const;

    // Template ids of the dialogs opened so far, in order of opening.
    const std::vector<int>& GetOpened() const { return m_listOpened; }
    const std::vector<CMessage>& GetMessages() const { return m_listMessages; }
    // Queues the button the next message box answers with (IDYES, IDNO...);
    // without one a box answers with its default button.
    void AnswerMessageBox(int nAnswer) { m_listAnswers.push_back(nAnswer); }
    void ClearMessages() { m_listMessages.clear(); }
    // Absolute paths handed to the desktop (UTF-8).
    const std::vector<std::string>& GetShellOpens() const { return m_listShellOpens; }
    // What ShellOpen answers (true: the desktop took it).
    void SetShellOpenResult(bool bResult) { m_bShellOpenResult = bResult; }
    // Print requests so far, and what printing answers (Printed unless set).
    const std::vector<CPrintJob>& GetPrintJobs() const { return m_listPrintJobs; }
    void SetPrintResult(EPrintResult nResult) { m_nPrintResult = nResult; }

    bool BeginModal(CDialog& dialog) override;
    void RunModal(CDialog& dialog) override;
    void EndModal(CDialog& dialog) override;
    int MessageBox(const std::string& strText, const std::string& strCaption,
                   unsigned nType) override;
    int MessageBoxText(const CMessageText& text, const std::string& strCaption,
                       unsigned nType) override;
    bool ShellOpen(const std::string& strPath) override;
    CMemorySettingsStore& Settings() override { return m_settings; }
    EPrintResult PrintDocument(const CPrintJob& job) override;

  private:
    std::map<int, std::deque<CScript>> m_mapScripts;
    // Scripts taken at BeginModal, run at RunModal (innermost last).
    std::vector<CScript> m_listRunning;
    std::vector<int> m_listOpened;
    std::vector<CMessage> m_listMessages;
    std::deque<int> m_listAnswers;
    int NextAnswer(unsigned nType);
    std::vector<std::string> m_listShellOpens;
    bool m_bShellOpenResult = true;
    CMemorySettingsStore m_settings;
    std::vector<CPrintJob> m_listPrintJobs;
    EPrintResult m_nPrintResult = EPrintResult::Printed;
};
