#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/Backend.h"
#include "platform/PrintJob.h"
#include "platform/qt/QtSettingsStore.h"

class QMessageBox;
class QWidget;
class CQtDialogWindow;

// The Qt 6 Widgets backend. A QApplication must exist before it runs a
// dialog. Each dialog becomes a window of real widgets laid out from its
// template (dialog units from the dialog font's metrics, right to left) and
// runs in a nested event loop; the widgets show the control models and turn
// the user's clicks, keys and typing into the models' user operations.
class CQtBackend : public CPlatformBackend {
  public:
    CQtBackend();
    ~CQtBackend() override;

    // Called once each time a dialog window or message box has been shown
    // (pDialog null for a message box), from inside its event loop: the
    // program's screenshot and start-up timing modes, and tests.
    using CShownHook = std::function<void(CDialog* pDialog, QWidget& window)>;
    void SetShownHook(CShownHook hook) { m_hookShown = std::move(hook); }

    // The window of a running dialog, or null.
    QWidget* GetWindow(const CDialog& dialog) const;
    CQtDialogWindow* GetDialogWindow(const CDialog& dialog) const;
    // The running dialog whose window this is, or null.
    CDialog* FindDialog(const QWidget* pWindow) const;

    bool BeginModal(CDialog& dialog) override;
    void RunModal(CDialog& dialog) override;
    void EndModal(CDialog& dialog) override;
    int MessageBox(const std::string& strText, const std::string& strCaption,
                   unsigned nType) override;
    int MessageBoxText(const CMessageText& text, const std::string& strCaption,
                       unsigned nType) override;
    bool ShellOpen(const std::string& strPath) override;
    CSettingsStore& Settings() override;
    // The desktop's print dialog (its printers and "print to file" as PDF).
    EPrintResult PrintDocument(const CPrintJob& job) override;

  protected:
    // The dialog's window is up, its focus given, inside its event loop.
    virtual void OnRunning(CDialog& dialog, CQtDialogWindow& window);
    // The message box is up, inside its event loop.
    virtual void OnMessageBoxShown(QMessageBox& box);

  private:
    std::map<const CDialog*, std::unique_ptr<CQtDialogWindow>> m_mapWindows;
    CShownHook m_hookShown;
    std::unique_ptr<CQtSettingsStore> m_pSettings;
};
