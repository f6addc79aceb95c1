#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/PrintJob.h"

class CDialog;

// A message box as the user meets it (texts UTF-8): its buttons' captions as
// shown, in the program's order (Yes before No), and which one is the default.
struct CSessionMessageBox {
    std::string strText;
    std::string strCaption;
    std::vector<std::string> listButtons;
    std::size_t nDefault = 0;
};

// Whoever plays the user in a scripted session, over either backend. The
// backend tells it what the program does (a dialog opened or closed, a message
// box, a shell "open") and hands it every modal run to drive.
class CSessionDriver {
  public:
    virtual ~CSessionDriver() = default;

    // The dialog is opening (before its OnInitDialog).
    virtual void OnOpened(CDialog& dialog) = 0;
    // The dialog waits for the user: act on it as the user (CSessionUser.h)
    // until it has ended. A dialog opened by what the
    // driver does comes back here while this call is still running, so nested
    // dialogs run their own loop inside the outer one. Returning with the
    // dialog still open cancels it.
    virtual void Drive(CDialog& dialog) = 0;
    // The dialog has gone; dialog.GetResult() is what it ended with.
    virtual void OnClosed(CDialog& dialog) = 0;
    // A dialog whose template could not be used; DoModal gives -1.
    virtual void OnRefused(CDialog& dialog) = 0;
    // A message box waits for the user: the index of the button to press
    // (box.nDefault, unless the driver answers it otherwise).
    virtual std::size_t OnMessageBox(const CSessionMessageBox& box) = 0;
    // The shell's "open" of an absolute path (UTF-8); nothing is started.
    virtual void OnShellOpen(const std::string& strPath) = 0;
    // A print request: what the grower does in the print dialog. Closed
    // unless the driver does more.
    virtual EPrintResult OnPrint(const CPrintJob& /*job*/) { return EPrintResult::Cancelled; }
};
