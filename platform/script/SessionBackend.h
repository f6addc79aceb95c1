#pragma once

#include <string>

#include "platform/Backend.h"
#include "platform/PrintJob.h"
#include "platform/Settings.h"

class CDialog;

// Whoever plays the user in a headless session. The backend tells it what the
// program does (a dialog opened or closed, a message box, a shell "open") and
// hands it every modal run to drive.
class CSessionDriver {
  public:
    virtual ~CSessionDriver() = default;

    // The dialog is opening (before its OnInitDialog).
    virtual void OnOpened(CDialog& dialog) = 0;
    // The dialog waits for the user: act on it (CDialog's and the controls'
    // User... operations) until it has ended. A dialog opened by what the
    // driver does comes back here while this call is still running, so nested
    // dialogs run their own loop inside the outer one. Returning with the
    // dialog still open cancels it.
    virtual void Drive(CDialog& dialog) = 0;
    // The dialog has gone; dialog.GetResult() is what it ended with.
    virtual void OnClosed(CDialog& dialog) = 0;
    // A dialog whose template could not be used; DoModal gives -1.
    virtual void OnRefused(CDialog& dialog) = 0;
    // A message box, answered with its default button (texts UTF-8).
    virtual void OnMessageBox(const std::string& strText, const std::string& strCaption) = 0;
    // The shell's "open" of an absolute path (UTF-8); nothing is started.
    virtual void OnShellOpen(const std::string& strPath) = 0;
    // A print request: what the grower does in the print dialog. Closed
    // unless the driver does more.
    virtual EPrintResult OnPrint(const CPrintJob& /*job*/) { return EPrintResult::Cancelled; }
};

// The headless backend of `fulbex-kb session`: controls are plain models and
// every modal run goes to the driver, which decides one step at a time
// (unlike CScriptBackend, whose handlers are queued in advance per template).
// Settings stay in memory.
class CSessionBackend : public CPlatformBackend {
  public:
    explicit CSessionBackend(CSessionDriver& driver) : m_driver(driver) {}

    // Ends the dialog as a cancellation: its own OnCancel first (the screen may
    // have something to do), then EndDialog(IDCANCEL) if that left it open.
    static void Cancel(CDialog& dialog);

    bool BeginModal(CDialog& dialog) override;
    void RunModal(CDialog& dialog) override;
    void EndModal(CDialog& dialog) override;
    int MessageBox(const std::string& strText, const std::string& strCaption,
                   unsigned nType) override;
    int MessageBoxText(const CMessageText& text, const std::string& strCaption,
                       unsigned nType) override;
    bool ShellOpen(const std::string& strPath) override;
    CMemorySettingsStore& Settings() override { return m_settings; }
    EPrintResult PrintDocument(const CPrintJob& job) override { return m_driver.OnPrint(job); }

  private:
    CSessionDriver& m_driver;
    CMemorySettingsStore m_settings;
};
