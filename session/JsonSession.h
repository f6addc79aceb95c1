#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/SessionDriver.h"
#include "platform/script/SessionModelUser.h"

class CClock;
class CPlatformBackend;
class CZenkorApp;
class CZenkorDoc;

// A session: the whole program played by a script, over the headless backend
// (`fulbex-kb session`) or over the real widgets (`fulbex --session`). Reads
// one command a line (SessionInput.h) whenever a dialog waits, and writes one
// state line (SessionState.h) before each command is read,
// flushed at once, then a last line with "dialog": null:
//   {"dialog": ID, "controls": {...}, "wm": {...}, "events": [...]}
// The events since the previous line: {"opened": ID}, {"closed": ID, "result": N},
// {"message": TEXT, "caption": TEXT, "buttons": [CAPTION...], "default": CAPTION},
// {"shell": PATH}, {"error": TEXT}, {"print": TITLE} (the print dialog was
// closed), {"printed": PATH}.
// Besides the commands of SessionInput.h, ["print", PATH] presses the waiting
// dialog's Ctrl+P button and saves what it prints as a PDF file at PATH
// (relative to the current directory).
// A message box takes its default button unless the script has said
// ["boxes", "ask"]: from then on a box waits as a step of its own, its state
// line naming the dialog under it and adding
//   "message": {"text": TEXT, "caption": TEXT, "buttons": [...], "default": CAPTION}
// and it takes one command, ["answer", CAPTION], the caption of one of its
// buttons. ["boxes", "default"] goes back to default answers.
// At the end of input every dialog still open is cancelled, innermost first.
// The last line is written as soon as the program has ended.
class CJsonSession : public CSessionDriver {
  public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitRefused = 1;      // some command did not apply
    static constexpr int kExitCannotStart = 2;  // no knowledge base, no main screen

    // Longest input line taken; a longer one is refused whole.
    static constexpr std::size_t kMaxLine = 1 << 20;
    // Dialogs cancelled after the end of input before the session gives up on
    // a program that keeps opening them.
    static constexpr int kMaxCancelled = 1000;

    // Commands left after the program has ended are refused on err.
    CJsonSession(std::istream& in, std::ostream& out, std::ostream& err)
        : m_in(in), m_out(out), m_err(err) {}

    // Runs the program in the current directory with this clock (null: the
    // local one) and returns the exit status: headless, or over a backend
    // that hands its modal runs to this driver, with the user that goes
    // with it.
    int Run(const CClock* pClock);
    int Run(CPlatformBackend& backend, CSessionUser& user, const CClock* pClock);

    // For dialogs driven outside Run (a host of its own, tests): the document
    // whose working memory the state lines show. Run shows the program's own.
    void SetDocument(const CZenkorDoc* pDoc) { m_pDoc = pDoc; }
    // Whether some command did not apply so far.
    bool HasRefused() const { return m_bRefused; }

    // What writes a print job to a PDF file (UTF-8 path); false with the
    // reason. Without one, ["print", PATH] is refused.
    using CPdfWriter = std::function<bool(const CPrintJob&, const std::string&, std::string&)>;
    void SetPdfWriter(CPdfWriter writer) { m_pdfWriter = std::move(writer); }

    void OnOpened(CDialog& dialog) override;
    void Drive(CDialog& dialog) override;
    void OnClosed(CDialog& dialog) override;
    void OnRefused(CDialog& dialog) override;
    std::size_t OnMessageBox(const CSessionMessageBox& box) override;
    void OnShellOpen(const std::string& strPath) override;
    EPrintResult OnPrint(const CPrintJob& job) override;

  private:
    using Json = nlohmann::ordered_json;

    enum class ERead { Line, TooLong, End };
    ERead ReadLine(std::string& strLine);
    // The next command line, skipping blank ones; false at the end of input.
    bool NextCommand(std::string& strLine);
    void Refuse(const std::string& strError);
    // The state line; pBox: the message box that waits over the dialog.
    void PrintState(const CDialog* pDialog, const CSessionMessageBox* pBox = nullptr);
    // ["print", PATH]: true when the line is that command (applied or not).
    bool PrintCommand(CDialog& dialog, const std::string& strLine);
    // ["boxes", HOW], or ["answer", ...] with no box waiting: true when the
    // line is one of these (applied or not).
    bool BoxesCommand(const std::string& strLine);
    // The button ["answer", CAPTION] presses on the waiting box, or empty and
    // refused.
    std::optional<std::size_t> Answer(const CSessionMessageBox& box, const std::string& strLine);

    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    const CZenkorApp* m_pApp = nullptr;
    CSessionModelUser m_modelUser;
    CSessionUser* m_pUser = &m_modelUser;
    const CZenkorDoc* m_pDoc = nullptr;
    std::vector<Json> m_listEvents;
    std::size_t m_nLine = 0;
    bool m_bEndOfInput = false;
    bool m_bRefused = false;
    int m_nCancelled = 0;
    CPdfWriter m_pdfWriter;
    std::string m_strPrintPath;  // while ["print", PATH] presses the button
    bool m_bPrintRequested = false;
    bool m_bAskBoxes = false;                // ["boxes", "ask"] was given
    const CDialog* m_pDriving = nullptr;  // the innermost dialog Drive runs
};
