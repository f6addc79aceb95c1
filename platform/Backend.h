#pragma once

#include <string>
#include <vector>

#include "platform/MessageText.h"

class CDialog;
class CSettingsStore;
struct CPrintJob;
enum class EPrintResult;

// Message box types and results (only what the program uses).
enum : unsigned {
    MB_OK = 0x0000,
    MB_YESNO = 0x0004,          // a question: buttons Yes and No
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_DEFBUTTON2 = 0x0100,     // the second button (No) is the default
};
enum : int {
    IDYES = 6,
    IDNO = 7,
};

// The button a message box of this type answers with when the user only
// confirms it (Enter, or a script that answers every box by default): No for a
// question whose default is its second button, Yes for another question, else OK.
int DefaultMessageBoxAnswer(unsigned nType);
// The buttons of a message box of this type in the program's order: Yes and No
// for a question, else OK.
std::vector<int> MessageBoxButtons(unsigned nType);
// A button's caption as every backend shows it (UTF-8): "نعم", "لا", "موافق".
const char* MessageBoxButtonCaption(int nButton);

// What a backend does for the framework: show and run a dialog, message
// boxes, the shell's "open", and the per-user settings. The screens never see
// a backend; CDialog and the functions below reach the current one.
class CPlatformBackend {
  public:
    virtual ~CPlatformBackend() = default;

    // DoModal's three steps around the dialog's OnInitDialog:
    // BeginModal makes the dialog's window (not yet shown); RunModal shows it
    // and returns when the dialog has ended; EndModal takes the window away.
    // BeginModal returns false to refuse the dialog (DoModal then gives -1).
    virtual bool BeginModal(CDialog& dialog) = 0;
    virtual void RunModal(CDialog& dialog) = 0;
    virtual void EndModal(CDialog& dialog) = 0;

    // A message box with an OK button, or Yes and No for MB_YESNO; strText and
    // strCaption are Windows-1256. Returns the button chosen (IDOK, IDYES, IDNO).
    virtual int MessageBox(const std::string& strText, const std::string& strCaption,
                           unsigned nType) = 0;
    // The same for a text in Unicode (a message naming a file-system path).
    // By default the text goes to MessageBox in Windows-1256, a character the
    // code page lacks becoming '?'; both backends of ours show it exactly.
    virtual int MessageBoxText(const CMessageText& text, const std::string& strCaption,
                               unsigned nType);

    // Asks the desktop to open the regular file at this absolute path, the file
    // system's bytes (UTF-8), with the program its name calls for (never one
    // chosen by what the file holds). True when the request was handed over;
    // nothing is reported either way.
    virtual bool ShellOpen(const std::string& strPath) = 0;

    virtual CSettingsStore& Settings() = 0;

    // Prints the job (platform/PrintJob.h); a backend that cannot print says
    // Failed.
    virtual EPrintResult PrintDocument(const CPrintJob& job);
};

// The backend in use; the program and every test install one. Using the
// framework with none installed is a programming error (std::logic_error).
CPlatformBackend& GetBackend();
bool HasBackend();

// Installs a backend for the lifetime of this object, then restores the one before.
class CBackendScope {
  public:
    explicit CBackendScope(CPlatformBackend& backend);
    ~CBackendScope();
    CBackendScope(const CBackendScope&) = delete;
    CBackendScope& operator=(const CBackendScope&) = delete;

  private:
    CPlatformBackend* m_pPrevious;
};

// The application's title, "Talvik of Fulbex": the caption of every message
// box (string resource 57344, Windows-1256).
std::string GetAppTitle();

// Message box captioned with the application title; exclamation icon and OK
// unless nType says otherwise. Returns the button chosen.
// strText is Windows-1256; a CMessageText may name a path the code page lacks.
int ShowMessageBox(const std::string& strText, unsigned nType = MB_OK | MB_ICONEXCLAMATION);
int ShowMessageBox(const CMessageText& text, unsigned nType = MB_OK | MB_ICONEXCLAMATION);

// The shell's "open" of a file, named by a file-system path (UTF-8): a
// relative name is resolved against the current working directory. Returns
// whether the desktop took the request; callers report nothing when it did
// not. Only a regular file is handed over, and only when it lies in the
// current directory or below it after following links: a folder, a FIFO, a
// missing file or a link that leads out (to /bin/sh, say) is not. The desktop
// gets the file's real path and picks the handler by its name.
bool ShellOpen(const std::string& strFile);
