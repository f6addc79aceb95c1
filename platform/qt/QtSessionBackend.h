#pragma once

#include <exception>

#include "platform/SessionDriver.h"
#include "platform/Settings.h"
#include "platform/qt/QtBackend.h"

// The Qt backend played by a session driver (`fulbex --session`): the real
// windows run their own event loops, and once a window is up the driver gets
// it to act on through the widgets. A message box's button is clicked as the
// driver answers, a shell "open" is reported and not performed, printing goes
// to the driver, and settings stay in memory: a scripted run leaves the
// user's own settings alone.
class CQtSessionBackend : public CQtBackend {
  public:
    explicit CQtSessionBackend(CSessionDriver& driver) : m_driver(driver) {}

    bool BeginModal(CDialog& dialog) override;
    void RunModal(CDialog& dialog) override;
    void EndModal(CDialog& dialog) override;
    bool ShellOpen(const std::string& strPath) override;
    CSettingsStore& Settings() override { return m_settings; }
    EPrintResult PrintDocument(const CPrintJob& job) override { return m_driver.OnPrint(job); }

    // A fault of the program met inside a window's event loop is held there
    // and thrown again once no Qt event is being delivered: here, by what
    // acted on the widgets, or when the outermost dialog has closed.
    void ThrowHeldFault();

  protected:
    void OnRunning(CDialog& dialog, CQtDialogWindow& window) override;
    void OnMessageBoxShown(QMessageBox& box) override;

  private:
    CSessionDriver& m_driver;
    CMemorySettingsStore m_settings;
    int m_nRunning = 0;
    std::exception_ptr m_fault;
};
