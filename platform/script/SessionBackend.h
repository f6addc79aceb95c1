#pragma once

#include <string>

#include "platform/Backend.h"
#include "platform/PrintJob.h"
#include "platform/SessionDriver.h"
#include "platform/Settings.h"

// The headless backend of `fulbex-kb session`: controls are plain models and
// every modal run goes to the driver, which decides one step at a time
// (unlike CScriptBackend, whose handlers are queued in advance per template).
// Settings stay in memory.
class CSessionBackend : public CPlatformBackend {
  public:
    explicit CSessionBackend(CSessionDriver& driver) : m_driver(driver) {}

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
    // The box shown to the driver (texts UTF-8); the button it pressed.
    int Ask(std::string strText, const std::string& strCaption, unsigned nType);

    CSessionDriver& m_driver;
    CMemorySettingsStore m_settings;
};
