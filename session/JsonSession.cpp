/*
 * Runs the program as a dialogue of text lines: commands come in as JSON arrays, and state goes
 * out as JSON objects. The backend calls the On... methods, which collect events in m_listEvents,
 * and Drive, which loops over printing the state, reading a command and applying it until the
 * dialog ends. A message box may run a similar loop of its own on top. Failed commands become
 * events through Refuse, and PrintState empties the list, so an error shows in the state line
 * after the command that caused it.
 */
#include "session/JsonSession.h"

#include <istream>
#include <ostream>
#include <stdexcept>

#include "platform/Dialog.h"
#include "platform/script/SessionBackend.h"
#include "session/SessionInput.h"
#include "session/SessionState.h"
#include "shell/ZenkorApp.h"

namespace {

// A message box in a state line: its text under pszTextKey ("message" in the
// event that shows it, "text" while it waits), its caption and buttons.
nlohmann::ordered_json BoxJson(const CSessionMessageBox& box, const char* pszTextKey) {
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    for (const std::string& strButton : box.listButtons) buttons.push_back(strButton);
    // An index past the buttons, as with an empty list, gives an empty caption instead of reading
    // out of range.
    const std::string strDefault =
        box.nDefault < box.listButtons.size() ? box.listButtons[box.nDefault] : std::string();
    return {{pszTextKey, box.strText},
            {"caption", box.strCaption},
            {"buttons", std::move(buttons)},
            {"default", strDefault}};
}

}  // namespace

int CJsonSession::Run(const CClock* pClock) {
    CSessionBackend backend(*this);
    CSessionModelUser user;
    // The backend and user live in this frame, so they outlast the whole inner run.
    return Run(backend, user, pClock);
}

int CJsonSession::Run(CPlatformBackend& backend, CSessionUser& user, const CClock* pClock) {
    CBackendScope scope(backend);
    m_pUser = &user;
    CZenkorApp app;
    app.SetClock(pClock);
    m_pApp = &app;
    int nStatus = CZenkorApp::kExitFailure;
    try {
        nStatus = app.Run({});
    } catch (const std::exception& error) {
        // A fault of the program itself: say so, and end as a refused run.
        m_listEvents.push_back(
            Json{{"error", std::string("the session stopped: ") + error.what()}});
        m_bRefused = true;
        // Zero gets past the test for kExitCannotStart below, so the flag just set makes the
        // result kExitRefused.
        nStatus = 0;
    }
    // The last line goes out at once: a driver waits for it before it stops
    // sending. Whatever input is left cannot apply; it is told on the error
    // stream, since no state line follows.
    PrintState(nullptr);
    // The line above still reads the program's document, so this comes after it. Both pointers are
    // reset because app is local to this call and user belongs to the caller.
    m_pApp = nullptr;
    m_pUser = &m_modelUser;
    std::string strLine;
    while (NextCommand(strLine)) {
        m_bRefused = true;
        m_err << "session: line " << m_nLine
              << ": nothing waits for a command: the program has ended\n";
    }
    // A failed start outranks refused commands: with both, the result is 2, not 1.
    if (nStatus != 0)
        return kExitCannotStart;
    return m_bRefused ? kExitRefused : kExitOk;
}

void CJsonSession::OnOpened(CDialog& dialog) {
    m_listEvents.push_back(Json{{"opened", dialog.GetTemplateID()}});
}

void CJsonSession::Drive(CDialog& dialog) {
    // A box met while this dialog waits is shown over it; an inner dialog's
    // run hands it back when it returns, even by a fault.
    struct CDriving {
        const CDialog*& pDriving;
        const CDialog* pOuter;
        ~CDriving() { pDriving = pOuter; }
    } driving{m_pDriving, m_pDriving};
    // Set only after driving has copied the old value. If dialog A's run opens B, pOuter holds A
    // and is put back when B's run leaves.
    m_pDriving = &dialog;
    while (!dialog.IsEnded()) {
        m_pUser->Settle();
        PrintState(&dialog);
        std::string strLine;
        if (!NextCommand(strLine)) {
            // The count runs over the whole session and is not reset: with the limit at 1000, the
            // 1001st dialog met after the end of input throws.
            if (++m_nCancelled > kMaxCancelled)
                throw std::runtime_error("the program kept opening dialogs after the end of input");
            dialog.EndAsCancelled();
            return;
        }
        // Both return true for a line they recognise, even one they refused, so it does not reach
        // ApplySessionCommand and get refused twice.
        if (PrintCommand(dialog, strLine) || BoxesCommand(strLine))
            continue;
        const std::string strError = ApplySessionCommand(dialog, *m_pUser, strLine);
        if (!strError.empty())
            Refuse(strError);
    }
}

void CJsonSession::OnClosed(CDialog& dialog) {
    m_listEvents.push_back(
        Json{{"closed", dialog.GetTemplateID()}, {"result", dialog.GetResult()}});
}

void CJsonSession::OnRefused(CDialog& dialog) {
    // Unlike Refuse, this adds no line number and leaves m_bRefused alone, since no command is at
    // fault.
    m_listEvents.push_back(Json{{"error", dialog.GetTemplateError()}});
}

std::size_t CJsonSession::OnMessageBox(const CSessionMessageBox& box) {
    // Recorded before the choice below, so a box answered by default is reported too.
    m_listEvents.push_back(BoxJson(box, "message"));
    // Before the first dialog waits (the program starting) there is no step to
    // wait at; after the end of input no answer can come.
    if (!m_bAskBoxes || m_pDriving == nullptr || m_bEndOfInput)
        return box.nDefault;
    // A refused answer comes round again: the box is printed once more, now with the error among
    // the events.
    for (;;) {
        m_pUser->Settle();
        PrintState(m_pDriving, &box);
        std::string strLine;
        if (!NextCommand(strLine))
            return box.nDefault;
        if (const std::optional<std::size_t> nButton = Answer(box, strLine))
            return *nButton;
    }
}

std::optional<std::size_t> CJsonSession::Answer(const CSessionMessageBox& box,
                                                const std::string& strLine) {
    std::string strButtons;
    for (const std::string& strButton : box.listButtons)
        strButtons += (strButtons.empty() ? "\"" : ", \"") + strButton + "\"";
    // With exceptions off, malformed JSON gives a discarded value, which fails is_array like any
    // other line that is not an array.
    const Json line = Json::parse(strLine, nullptr, false);
    // While a box waits, other commands are refused here, "boxes" and "print" included.
    if (!line.is_array() || line.empty() || line[0] != "answer") {
        Refuse("a message box waits: answer it with [\"answer\", CAPTION], one of " + strButtons);
        return std::nullopt;
    }
    if (line.size() != 2 || !line[1].is_string()) {
        Refuse("\"answer\" takes the caption of one of the box's buttons: [\"answer\", CAPTION]");
        return std::nullopt;
    }
    const std::string strAnswer = line[1].get<std::string>();
    for (std::size_t n = 0; n < box.listButtons.size(); ++n) {
        // The caption must match exactly, case included; if two buttons share one, the first is
        // taken.
        if (box.listButtons[n] == strAnswer)
            return n;
    }
    Refuse("the message box has no button \"" + strAnswer + "\"; its buttons are " + strButtons);
    return std::nullopt;
}

bool CJsonSession::BoxesCommand(const std::string& strLine) {
    const Json line = Json::parse(strLine, nullptr, false);
    if (!line.is_array() || line.empty())
        return false;
    // A waiting box reads its own lines in OnMessageBox, so an "answer" that arrives here has no
    // box to go to.
    if (line[0] == "answer") {
        Refuse("no message box waits for an answer");
        return true;
    }
    if (line[0] != "boxes")
        return false;
    if (line.size() == 2 && line[1] == "ask") {
        m_bAskBoxes = true;
    } else if (line.size() == 2 && line[1] == "default") {
        m_bAskBoxes = false;
    } else {
        Refuse("\"boxes\" takes how message boxes are answered: [\"boxes\", \"ask\"] or "
               "[\"boxes\", \"default\"]");
    }
    return true;
}

void CJsonSession::OnShellOpen(const std::string& strPath) {
    m_listEvents.push_back(Json{{"shell", strPath}});
}

bool CJsonSession::PrintCommand(CDialog& dialog, const std::string& strLine) {
    const Json line = Json::parse(strLine, nullptr, false);
    if (!line.is_array() || line.empty() || line[0] != "print")
        return false;
    if (line.size() != 2 || !line[1].is_string() || line[1].get<std::string>().empty()) {
        Refuse("\"print\" takes the PDF file to write: [\"print\", PATH]");
        return true;
    }
    if (!m_pdfWriter) {
        Refuse("this build of fulbex-kb writes no PDF");
        return true;
    }
    CButton* pButton = nullptr;
    for (const auto& control : dialog.GetControls()) {
        // The kind test comes first because the cast to CButton below depends on it. The loop does
        // not stop at a match, so the last fitting button is used.
        if (control->GetKind() == EControlKind::PushButton &&
            control->GetTemplate().strShortcut == "Ctrl+P" && m_pUser->IsShown(*control) &&
            m_pUser->IsEnabled(*control))
            pButton = static_cast<CButton*>(control.get());
    }
    if (pButton == nullptr) {
        Refuse("dialog " + std::to_string(dialog.GetTemplateID()) + " has nothing to print");
        return true;
    }
    // The path is set just for the length of the click. OnPrint, reached from within it, takes a
    // nonempty path as the order to write a file; left set, a later plain click would write one
    // too.
    m_strPrintPath = line[1].get<std::string>();
    m_bPrintRequested = false;
    const bool bClicked = m_pUser->Click(*pButton);
    m_strPrintPath.clear();
    // The flag tells whether OnPrint was reached at all. A writer that fails has already been
    // refused there, with its own reason.
    if (!bClicked || !m_bPrintRequested)
        Refuse("pressing Ctrl+P on dialog " + std::to_string(dialog.GetTemplateID()) +
               " printed nothing");
    return true;
}

EPrintResult CJsonSession::OnPrint(const CPrintJob& job) {
    if (m_strPrintPath.empty()) {
        // The button pressed by ["click", ID]: the print dialog is closed.
        m_listEvents.push_back(Json{{"print", SessionState::Text(job.strTitle)}});
        return EPrintResult::Cancelled;
    }
    m_bPrintRequested = true;
    std::string strError;
    // The writer is known to be set: PrintCommand refuses without one before it stores a path.
    if (!m_pdfWriter(job, m_strPrintPath, strError)) {
        Refuse(strError);
        return EPrintResult::Failed;
    }
    m_listEvents.push_back(Json{{"printed", m_strPrintPath}});
    return EPrintResult::Printed;
}

CJsonSession::ERead CJsonSession::ReadLine(std::string& strLine) {
    strLine.clear();
    std::streambuf* pBuffer = m_in.rdbuf();
    if (pBuffer == nullptr)
        return ERead::End;
    bool bAny = false;
    bool bTooLong = false;
    for (;;) {
        const auto c = pBuffer->sbumpc();
        // Reading the buffer directly leaves the stream's own state flags untouched, so
        // NextCommand keeps the end of input in m_bEndOfInput.
        if (c == std::char_traits<char>::eof())
            break;
        bAny = true;
        if (c == '\n')
            break;
        // Bytes past the limit are read but not stored, so the next call starts on a fresh line. A
        // line of exactly 1048576 bytes, newline not counted, still passes.
        if (strLine.size() < kMaxLine) {
            strLine.push_back(static_cast<char>(c));
        } else {
            bTooLong = true;
        }
    }
    // Last text without a newline still counts as a line; End is returned only when nothing was
    // read.
    if (!bAny)
        return ERead::End;
    // Blank and overlong lines are counted too, so the numbers in errors match the input.
    ++m_nLine;
    return bTooLong ? ERead::TooLong : ERead::Line;
}

bool CJsonSession::NextCommand(std::string& strLine) {
    while (!m_bEndOfInput) {
        switch (ReadLine(strLine)) {
            case ERead::End:
                m_bEndOfInput = true;
                // This leaves the switch alone; the loop then stops on its own condition, as do
                // later calls without reading again.
                break;
            case ERead::TooLong:
                Refuse("longer than " + std::to_string(kMaxLine) + " bytes");
                break;
            case ERead::Line:
                if (strLine.find_first_not_of(" \t\r") != std::string::npos)
                    return true;
                break;
        }
    }
    return false;
}

void CJsonSession::Refuse(const std::string& strError) {
    m_bRefused = true;
    m_listEvents.push_back(Json{{"error", "line " + std::to_string(m_nLine) + ": " + strError}});
}

void CJsonSession::PrintState(const CDialog* pDialog, const CSessionMessageBox* pBox) {
    if (pDialog != nullptr)
        pDialog = &m_pUser->Facing(*pDialog);
    Json line = Json::object();
    line["dialog"] = pDialog ? Json(pDialog->GetTemplateID()) : Json(nullptr);
    line["controls"] = pDialog ? SessionState::Controls(*pDialog, *m_pUser) : Json::object();
    // During Run the program's own document is shown; outside it, the one given to SetDocument.
    line["wm"] = SessionState::WorkingMemory(m_pApp ? m_pApp->GetDocument() : m_pDoc);
    line["events"] = Json::array();
    // The events are moved out, which leaves hollow entries behind; the clear below drops them, so
    // each event is written once.
    for (Json& event : m_listEvents) line["events"].push_back(std::move(event));
    m_listEvents.clear();
    if (pBox != nullptr)
        line["message"] = BoxJson(*pBox, "text");
    // Paths are the file system's bytes and need not be UTF-8.
    m_out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    m_out.flush();
}
