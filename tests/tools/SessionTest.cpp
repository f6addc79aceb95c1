// fulbex-kb session: the JSON driver over the real start-up, main screen and
// information screens, over dialogs of every control kind, and over the
// engine's prompts nested in a click.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "KbFixture.h"
#include "session/JsonSession.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/script/ScriptBackend.h"
#include "platform/script/SessionBackend.h"
#include "shell/ZenkorApp.h"
#include "shell/ZenkorView.h"

namespace {

using Json = nlohmann::ordered_json;
using Fixture::Cp1256Of;

// Makes a directory current for one scope and goes back on the way out, also when an exception
// leaves the scope. The current directory belongs to the whole process, so a test that left it
// changed would move the ground under the tests after it, and its temporary directory would still
// be current while being removed.
class CCurrentDir {
  public:
    explicit CCurrentDir(const std::filesystem::path& path)
        : m_previous(std::filesystem::current_path()) {
        // The old directory is already kept in m_previous at this point. If this call throws, the
        // destructor does not run, and none is needed, since the directory has not changed.
        std::filesystem::current_path(path);
    }
    ~CCurrentDir() { std::filesystem::current_path(m_previous); }

  private:
    std::filesystem::path m_previous;
};

// One JSON document a line. A blank or malformed line makes Json::parse throw, which fails the
// test that asked for it. Json is the ordered kind, so a later dump() gives the keys in the order
// the session wrote them, and the tests that compare dumps check that order as well.
std::vector<Json> ParseLines(const std::string& strOut) {
    std::vector<Json> lines;
    std::istringstream text(strOut);
    for (std::string strLine; std::getline(text, strLine);) lines.push_back(Json::parse(strLine));
    return lines;
}

// The dialog id of each state line, null where the program has ended. Comparing the whole list
// checks the path through the screens and the number of state lines at once.
std::vector<Json> DialogsOf(const std::vector<Json>& lines) {
    std::vector<Json> dialogs;
    for (const Json& line : lines) dialogs.push_back(line["dialog"]);
    return dialogs;
}

// Every error event of the lines, in order.
std::vector<std::string> ErrorsOf(const std::vector<Json>& lines) {
    std::vector<std::string> errors;
    for (const Json& line : lines)
        for (const Json& event : line["events"])
            if (event.contains("error"))
                errors.push_back(event["error"].get<std::string>());
    return errors;
}

// What one session left behind. In `lines`, entry 0 is the state before the first command, and
// entry n the state after the n-th command that is not blank, as long as the program runs. Dialogs
// that the end of input cancels in the program add lines of their own after those.
struct CSessionRun {
    int nStatus = -1;
    std::vector<Json> lines;
    std::string strErr;
};

// The program in a temporary directory that holds a small knowledge base.
class SessionTest : public ::testing::Test {
  protected:
    // The working memory file is empty but must be there: without it the start-up writes a message
    // event ahead of the main screen, and the tests that compare the first events would fail.
    SessionTest() {
        Fixture::CKbBuilder kb;
        kb.Property(kb.Concept("plant", Cp1256Of("النبات")), "age", "integer");
        m_dir.Write("Fulbex.KB", kb.GetBytes());
        m_dir.Write("Fulbex_WM.KB", {});
    }

    // Runs the program from start-up to its end on the given script. The output is parsed only
    // after session.Run returns, so the script has to be complete beforehand: a test cannot choose
    // a command by looking at a state.
    CSessionRun Run(const std::string& strInput, const CClock* pClock = nullptr) {
        // Entered before the session is built and left when this function returns, because the
        // program looks for its knowledge base files in the current directory.
        CCurrentDir here(m_dir.Path());
        std::istringstream in(strInput);
        std::ostringstream out;
        std::ostringstream err;
        CJsonSession session(in, out, err);
        CSessionRun run;
        run.nStatus = session.Run(pClock);
        run.lines = ParseLines(out.str());
        run.strErr = err.str();
        return run;
    }

    Fixture::CTempDir m_dir;
};

TEST_F(SessionTest, MainScreenStateThenTheEndOfTheProgram) {
    const CSessionRun run = Run("[\"click\", 1120]\n");
    EXPECT_EQ(run.nStatus, CJsonSession::kExitOk);
    // ASSERT, not EXPECT: with fewer lines the indexing below would read past the end of the
    // vector. The tests further down guard their indexing in the same way.
    ASSERT_EQ(run.lines.size(), 2u);
    // The buttons only: neither the picture nor the two group boxes.
    EXPECT_EQ(run.lines[0].dump(),
              R"({"dialog":162,"controls":{"1113":{"enabled":true},"1115":{"enabled":true},)"
              R"("1116":{"enabled":true},"1117":{"enabled":true},"1118":{"enabled":true},)"
              R"("1119":{"enabled":true},"1120":{"enabled":true}},"wm":{},)"
              R"("events":[{"opened":162}]})");
    // Result 2 is IDCANCEL: button 1120 leaves the main screen just as Escape or the end of input
    // does.
    EXPECT_EQ(run.lines[1].dump(),
              R"({"dialog":null,"controls":{},"wm":{},"events":[{"closed":162,"result":2}]})");
}

TEST_F(SessionTest, InformationScreensOpenAndCloseEachTheirWay) {
    const CSessionRun run =
        Run("[\"enter\"]\n"     // the focus starts on "عن النظام"
            "[\"click\", 1]\n"  // its "موافق"
            "[\"click\", 1115]\n"
            "[\"close\"]\n"  // the experts' close box
            "\n"             // blank lines are no commands
            "[\"click\", 1116]\n"
            "[\"escape\"]\n"
            "[\"close\"]\n"  // the main screen has no close box
            "[\"escape\"]\n");
    // One refused command decides the exit status of the whole run, although the command after it
    // was carried out and the program ended normally.
    EXPECT_EQ(run.nStatus, CJsonSession::kExitRefused);
    // The second 162 in a row near the end is the refused "close": the main screen stays open and
    // its state is written again. The null after it comes from the last Escape.
    EXPECT_EQ(DialogsOf(run.lines),
              (std::vector<Json>{162, 163, 162, 169, 162, 170, 162, 162, nullptr}));
    EXPECT_EQ(run.lines[1]["controls"].dump(), R"({"1":{"enabled":true}})");
    // Result 1 is IDOK, from the screen's own button. The close box and Escape both give 2,
    // IDCANCEL, in the two checks that follow.
    EXPECT_EQ(run.lines[2]["events"].dump(), R"([{"closed":163,"result":1}])");
    EXPECT_EQ(run.lines[4]["events"].dump(), R"([{"closed":169,"result":2}])");
    EXPECT_EQ(run.lines[6]["events"].dump(), R"([{"closed":170,"result":2}])");
    EXPECT_EQ(ErrorsOf(run.lines),
              (std::vector<std::string>{"line 8: dialog 162 has no close box"}));
}

// A single command but four lines: the start, the information screen it opens, then one state for
// each of the two dialogs closed by the end of input. Screen 163 was opened from 162, so it has to
// close first.
TEST_F(SessionTest, EndOfInputCancelsEveryOpenDialogInnermostFirst) {
    const CSessionRun run = Run("[\"click\", 1113]\n");
    EXPECT_EQ(run.nStatus, CJsonSession::kExitOk);
    EXPECT_EQ(DialogsOf(run.lines), (std::vector<Json>{162, 163, 162, nullptr}));
    EXPECT_EQ(run.lines[2]["events"].dump(), R"([{"closed":163,"result":2}])");
    EXPECT_EQ(run.lines[3]["events"].dump(), R"([{"closed":162,"result":2}])");
}

TEST_F(SessionTest, BadLinesChangeNothingAndTheSessionGoesOn) {
    // The input line and a part of the error expected for it. The cases go from bad JSON, through
    // a wrong shape and wrong arguments, to a well-formed command on an unsuitable control. An id
    // must be a JSON integer: both "1113" in quotes and 1113.0 are refused.
    const struct {
        const char* pszLine;
        const char* pszError;
    } cases[] = {
        {"click 1113", "not valid JSON"},
        {"{\"click\": 1113}", "a command is a JSON array"},
        {"[]", "a command is a JSON array"},
        {"[1113]", "a command is a JSON array"},
        {"[\"press\", 1113]", "unknown command \"press\""},
        {"[\"click\"]", "\"click\" takes a button id"},
        {"[\"click\", \"1113\"]", "\"click\" takes a button id"},
        {"[\"click\", 1113.0]", "\"click\" takes a button id"},
        {"[\"click\", 1113, 1]", "\"click\" takes a button id"},
        {"[\"escape\", 1]", "\"escape\" takes no arguments"},
        {"[\"click\", 4242]", "dialog 162 has no control 4242"},
        {"[\"click\", -1]", "dialog 162 has no control -1"},
        {"[\"select\", 1113, \"x\"]",
         "control 1113 of dialog 162 is a push button, not a list box"},
        {"[\"type\", 1117, \"x\"]", "is a push button, not an edit"},
        {"[\"row\", 1118, 1]", "is a push button, not a grid"},
        {"[\"click\", 1160]", "is a picture, not a button"},
    };
    std::string strInput;
    for (const auto& c : cases) strInput += std::string(c.pszLine) + "\n";
    const CSessionRun run = Run(strInput);
    EXPECT_EQ(run.nStatus, CJsonSession::kExitRefused);
    // One state for each case, plus the state before the first command and the one after the end
    // of input has closed the main screen: 16 cases give 18 lines.
    ASSERT_EQ(run.lines.size(), std::size(cases) + 2);
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].pszLine);
        // Entry 0 precedes all commands, so case n, which is input line n + 1, is answered by
        // entry n + 1.
        const Json& after = run.lines[n + 1];
        EXPECT_EQ(after["dialog"], 162);
        EXPECT_EQ(after["controls"], run.lines[0]["controls"]);
        ASSERT_EQ(after["events"].size(), 1u);
        const std::string strError = after["events"][0]["error"].get<std::string>();
        // rfind with start position 0 can match only at the beginning, so this checks that the
        // error opens with its own line number, counted from 1.
        EXPECT_EQ(strError.rfind("line " + std::to_string(n + 1) + ": ", 0), 0u) << strError;
        EXPECT_NE(strError.find(cases[n].pszError), std::string::npos) << strError;
    }
}

TEST_F(SessionTest, WithoutAKnowledgeBaseTheProgramCannotStart) {
    std::filesystem::remove(m_dir.Path() / "Fulbex.KB");
    const CSessionRun run = Run("[\"click\", 1120]\n");
    EXPECT_EQ(run.nStatus, CJsonSession::kExitCannotStart);
    ASSERT_EQ(run.lines.size(), 1u);
    // The start-up names the knowledge base by its full path, while the message about Fulbex_WM.KB
    // in a later test has the bare file name.
    const std::string strPath = (m_dir.Path() / "Fulbex.KB").string();
    EXPECT_EQ(run.lines[0]["dialog"], nullptr);
    // Pairs that begin with a string become the members of an object, and the inner braces around
    // the caption become an array of one string.
    EXPECT_EQ(run.lines[0]["events"][0],
              (Json{{"message", strPath + " was not found."},
                    {"caption", "Talvik of Fulbex"},
                    {"buttons", {"موافق"}},
                    {"default", "موافق"}}));
    EXPECT_EQ(run.lines[0]["events"].size(), 1u);
    // The command had nothing to act on.
    EXPECT_EQ(run.strErr, "session: line 1: nothing waits for a command: the program has ended\n");
}

TEST_F(SessionTest, CommandsAfterTheEndAreRefused) {
    const CSessionRun run = Run("[\"escape\"]\n\n[\"escape\"]\n");
    EXPECT_EQ(run.nStatus, CJsonSession::kExitRefused);
    EXPECT_EQ(DialogsOf(run.lines), (std::vector<Json>{162, nullptr}));
    EXPECT_EQ(run.strErr, "session: line 3: nothing waits for a command: the program has ended\n");
}

TEST_F(SessionTest, WithoutWorkingMemoriesTheMessageComesFirstAndTheProgramRuns) {
    std::filesystem::remove(m_dir.Path() / "Fulbex_WM.KB");
    // An empty script: the main screen gets its first state and is then cancelled by the end of
    // input, which gives two lines and a normal exit. The message box does not wait, since boxes
    // take their default until a script asks otherwise.
    const CSessionRun run = Run("");
    EXPECT_EQ(run.nStatus, CJsonSession::kExitOk);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0]["events"].dump(),
              R"([{"message":"Fulbex_WM.KB was not found.","caption":"Talvik of Fulbex",)"
              R"("buttons":["موافق"],"default":"موافق"},)"
              R"({"opened":162}])");
}

TEST_F(SessionTest, PlantCareIsOnlyReportedWhenTheProgramIsThere) {
    CSessionRun run = Run("[\"click\", 1119]\n");
    EXPECT_EQ(run.lines[1]["events"], Json::array());
    // An empty file is enough, because the session only writes the path as a "shell" event. Before
    // the file exists, the same click gives no event at all, and with it each click is reported
    // anew.
    m_dir.Write("Plantara.exe", {});
    run = Run("[\"click\", 1119]\n[\"click\", 1119]\n");
    const std::string strPath = (m_dir.Path() / "Plantara.exe").string();
    EXPECT_EQ(run.lines[1]["events"], (Json::array({Json{{"shell", strPath}}})));
    EXPECT_EQ(run.lines[2]["events"], (Json::array({Json{{"shell", strPath}}})));
    EXPECT_EQ(run.nStatus, CJsonSession::kExitOk);
}

// The state lines do not show the clock, so this test goes around the session and runs the program
// on a script backend, where a callback can look at the view while the main screen is open.
TEST_F(SessionTest, TheClockOfTheRunReachesTheEngine) {
    CScriptBackend backend;
    CBackendScope scope(backend);
    CCurrentDir here(m_dir.Path());
    const CFixedClock clock(CDateTime{2026, 12, 18, 12, 0, 0});
    CZenkorApp app;
    app.SetClock(&clock);
    // Registered before app.Run, which opens dialog 162 and hands it to this callback. The Escape
    // inside it closes the main screen and so lets Run return.
    backend.Expect(162, [&](CDialog& dlg) {
        EXPECT_EQ(app.GetMainFrame()->GetView().GetClock().Now().nDay, 18);
        dlg.UserPressEscape();
    });
    EXPECT_EQ(app.Run({}), 0);
}

// A dialog of every control kind, driven outside the program.
const char kEveryKind[] = R"(dialog 700
size 200 100
style caption sysmenu
control static -1 0 0 10 10 "label"
control group -1 0 0 10 10 "frame"
control listbox 10 0 0 10 10 sort
control listbox 11 0 0 10 10 disabled
control button 12 0 0 10 10 "push"
control button 13 0 0 10 10 "off" disabled
control button 14 0 0 10 10 "hidden" hidden
control radio 15 0 0 10 10 "a" group
control radio 16 0 0 10 10 "b"
control check 17 0 0 10 10 "c"
control edit 18 0 0 10 10
control edit 19 0 0 10 10 readonly
control grid 20 0 0 10 10 "h0" "h1" cols=2 rows=2 fixedrows=1
control browser 21 0 0 10 10
control datetime 22 0 0 10 10
control button 1 0 0 10 10 "OK"
)";

// The counters tell how often a handler really ran, apart from what the state lines show. A
// derived class that registers its own handler for button 12 takes the place of the one here, so
// nClicks stays 0 there.
class CEveryKindDlg : public CDialog {
  public:
    CEveryKindDlg() : CDialog(Parse()) {
        OnSelChange(10, [this] { ++nSelChange; });
        OnDblClk(10, [this] { ++nDblClk; });
        OnClicked(12, [this] { ++nClicks; });
    }
    bool OnInitDialog() override {
        // Added in the reverse of their sorted order, so that the state line proves the list box's
        // `sort` style: it must show أ before ب.
        GetListBox(10).AddString(Cp1256Of("ب"));
        GetListBox(10).AddString(Cp1256Of("أ"));
        CMSFlexGrid& grid = GetGrid(20);
        // One row more than the template gives. With one fixed row, rows 1 and 2 can be chosen,
        // and row 2 stays blank to show that empty cells are written as empty strings.
        grid.SetRows(3);
        grid.SetTextMatrix(1, 0, Cp1256Of("ورق"));
        grid.SetTextMatrix(1, 1, "x");
        GetBrowser(21).Navigate("/kb/help/user_manual.htm#D1");
        return true;
    }
    int nSelChange = 0;
    int nDblClk = 0;
    int nClicks = 0;

  private:
    // Static, because it is called for the base class's constructor argument, before this object's
    // own members exist. EXPECT is used since ASSERT returns no value and would not compile in a
    // function that must return the template.
    static CDialogTemplate Parse() {
        CTemplateParse parse = ParseDialogTemplate(kEveryKind);
        EXPECT_TRUE(parse.bOk) << parse.strError;
        return parse.tmpl;
    }
};

// Drives one dialog with these commands and gives the state lines.
template <class TDialog>
std::vector<Json> Drive(TDialog& dlg, const std::string& strInput, CZenkorDoc* pDoc = nullptr,
                        bool* pRefused = nullptr) {
    std::istringstream in(strInput);
    std::ostringstream out;
    std::ostringstream err;
    CJsonSession session(in, out, err);
    // Null for the tests of controls alone. The prompt tests pass their document, and its working
    // memory then appears under "wm" in the state lines.
    session.SetDocument(pDoc);
    CSessionBackend backend(session);
    // The backend is in force only while this object lives, so it must be made before DoModal.
    // Being declared last, it goes first, before the backend and the session that it leads to.
    CBackendScope scope(backend);
    dlg.DoModal();
    // Has to be read here, as the session ends with this function.
    if (pRefused)
        *pRefused = session.HasRefused();
    return ParseLines(out.str());
}

TEST(SessionControls, EveryKindInTemplateOrderAndEveryCommand) {
    CEveryKindDlg dlg;
    const std::vector<Json> lines = Drive(dlg,
                                          "[\"select\", 10, \"ب\"]\n"
                                          "[\"dblclk\", 10, \"أ\"]\n"
                                          "[\"click\", 15]\n"
                                          "[\"click\", 16]\n"
                                          "[\"click\", 17]\n"
                                          "[\"type\", 18, \"نص\"]\n"
                                          "[\"row\", 20, 2]\n"
                                          "[\"click\", 12]\n"
                                          "[\"close\"]\n");
    // Nine commands give nine lines, not ten: outside the program, the command that closes the
    // dialog writes no state after it. Entry n is therefore the state after command n, up to 8.
    ASSERT_EQ(lines.size(), 9u);
    // The order is that of the template, not of the ids, so button 1 comes last. The label, the
    // frame and date picker 22 have no entry, and "visible" is written only for the hidden button.
    EXPECT_EQ(
        lines[0]["controls"].dump(),
        R"({"10":{"items":["أ","ب"],"selected":null,"enabled":true},)"
        R"("11":{"items":[],"selected":null,"enabled":false},)"
        R"("12":{"enabled":true},"13":{"enabled":false},"14":{"enabled":true,"visible":false},)"
        R"("15":{"enabled":true,"checked":false},"16":{"enabled":true,"checked":false},)"
        R"("17":{"enabled":true,"checked":false},"18":{"text":"","enabled":true},)"
        R"("19":{"text":"","enabled":true},)"
        R"("20":{"rows":[["h0","h1"],["ورق","x"],["",""]],"current":1},)"
        R"("21":{"location":"/kb/help/user_manual.htm#D1"},"1":{"enabled":true}})");
    EXPECT_EQ(lines[1]["controls"]["10"]["selected"], "ب");
    EXPECT_EQ(lines[2]["controls"]["10"]["selected"], "أ");
    EXPECT_EQ(lines[3]["controls"]["15"]["checked"], true);
    // Radio 15 begins the group that 16 belongs to, so checking 16 clears 15.
    EXPECT_EQ(lines[4]["controls"]["15"]["checked"], false);
    EXPECT_EQ(lines[4]["controls"]["16"]["checked"], true);
    EXPECT_EQ(lines[5]["controls"]["17"]["checked"], true);
    EXPECT_EQ(lines[6]["controls"]["18"]["text"], "نص");
    EXPECT_EQ(lines[7]["controls"]["20"]["current"], 2);
    // Two, because the double-click also selects its item: once for "select" and once for
    // "dblclk".
    EXPECT_EQ(dlg.nSelChange, 2);
    EXPECT_EQ(dlg.nDblClk, 1);
    EXPECT_EQ(dlg.nClicks, 1);
    EXPECT_EQ(ErrorsOf(lines), std::vector<std::string>{});
    EXPECT_EQ(dlg.GetResult(), IDCANCEL);
}

TEST(SessionControls, RefusedCommandsNameWhatStoodInTheWay) {
    // The order of the checks shows in some cases: "select" on list box 11 is refused because it
    // is disabled, before its missing item matters. Key names are matched by case, so "enter" is
    // no key. The control id before a key may be left out, as that case is refused for the name
    // and not for its shape.
    const struct {
        const char* pszLine;
        const char* pszError;
    } cases[] = {
        {"[\"select\", 10, \"ج\"]", "list box 10 has no item \"ج\""},
        {"[\"dblclk\", 10]", "\"dblclk\" takes a list box id and an item"},
        {"[\"select\", 11, \"x\"]", "control 11 of dialog 700 is disabled"},
        {"[\"click\", 13]", "control 13 of dialog 700 is disabled"},
        {"[\"click\", 14]", "control 14 of dialog 700 is hidden"},
        {"[\"click\", 10]", "is a list box, not a button"},
        {"[\"click\", 22]", "is a date picker, not a button"},
        {"[\"type\", 19, \"x\"]", "edit 19 is read-only"},
        {"[\"type\", 18, \"😀\"]", "holds a character Windows-1256 lacks"},
        {"[\"select\", 10, \"ﻼ\"]", "holds a character Windows-1256 lacks"},
        {"[\"row\", 20, 0]", "grid 20 has rows 1 to 2 below its header, not 0"},
        {"[\"row\", 20, 3]", "grid 20 has rows 1 to 2 below its header, not 3"},
        {"[\"row\", 20, \"1\"]", "\"row\" takes a grid id and a row"},
        {"[\"key\", 10, \"Return\"]", "no key is called \"Return\"; the keys are Enter, Space"},
        {"[\"key\", \"enter\"]", "no key is called \"enter\""},
        {"[\"key\", 10]", "\"key\" takes a key"},
        {"[\"key\", 11, \"Enter\"]", "control 11 of dialog 700 is disabled"},
        {"[\"key\", 14, \"Space\"]", "control 14 of dialog 700 is hidden"},
    };
    std::string strInput;
    for (const auto& c : cases) strInput += std::string(c.pszLine) + "\n";
    CEveryKindDlg dlg;
    bool bRefused = false;
    const std::vector<Json> lines = Drive(dlg, strInput, nullptr, &bRefused);
    EXPECT_TRUE(bRefused);
    // One state for each case and the one before them. The end of input then closes the dialog
    // without a further line.
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].pszLine);
        EXPECT_EQ(lines[n + 1]["controls"], lines[0]["controls"]);
        ASSERT_EQ(lines[n + 1]["events"].size(), 1u);
        const std::string strError = lines[n + 1]["events"][0]["error"].get<std::string>();
        EXPECT_NE(strError.find(cases[n].pszError), std::string::npos) << strError;
    }
    // Counts only go up, so a sum of 0 proves that none of the three handlers ran.
    EXPECT_EQ(dlg.nSelChange + dlg.nDblClk + dlg.nClicks, 0);
}

TEST(SessionControls, ALineTooLongIsRefusedWhole) {
    CEveryKindDlg dlg;
    // The text alone is kMaxLine characters, so the command around it takes the line over the
    // limit.
    const std::string strLong = "[\"type\", 18, \"" + std::string(CJsonSession::kMaxLine, 'a') +
                                "\"]\n[\"type\", 18, \"b\"]\n";
    const std::vector<Json> lines = Drive(dlg, strLong);
    // Two lines for two input lines and the starting state: unlike other refusals, the overlong
    // line gets no state of its own. The "b" in the last state shows that reading resumed exactly
    // at the next line, with no rest of the long one taken as a command.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(ErrorsOf(lines), (std::vector<std::string>{"line 1: longer than 1048576 bytes"}));
    EXPECT_EQ(lines[1]["controls"]["18"]["text"], "b");
}

// Button 12 asks a question whose default is No, as the diagnosis screen does
// before it drops a case, and keeps the answers.
class CQuestionDlg : public CEveryKindDlg {
  public:
    CQuestionDlg() {
        // Takes the place of the click handler the base class registered just before.
        // ShowMessageBox returns only once the box is answered, so the answers stand in the order
        // in which the boxes were shown.
        OnClicked(12, [this] {
            listAnswers.push_back(ShowMessageBox(Cp1256Of("أتترك الحالة؟"),
                                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        });
    }
    std::vector<int> listAnswers;
};

TEST(SessionBoxes, ABoxTakesItsDefaultUnlessTheScriptAsks) {
    CQuestionDlg dlg;
    // The three clicks give No by default, Yes by the script's answer, and No again once "default"
    // is back. Entry 3 is written from inside the second click, while its handler still waits for
    // the box.
    const std::vector<Json> lines = Drive(dlg,
                                          "[\"click\", 12]\n"
                                          "[\"boxes\", \"ask\"]\n"
                                          "[\"click\", 12]\n"
                                          "[\"answer\", \"نعم\"]\n"
                                          "[\"boxes\", \"default\"]\n"
                                          "[\"click\", 12]\n");
    // One line a command, and the line where the box waits.
    ASSERT_EQ(lines.size(), 7u);
    const Json event = {{"message", "أتترك الحالة؟"},
                        {"caption", "Talvik of Fulbex"},
                        {"buttons", {"نعم", "لا"}},
                        {"default", "لا"}};
    EXPECT_EQ(lines[1]["events"], Json::array({event}));
    // A box that took its default is already gone when the state is written, so it leaves an event
    // only. The "message" member appears just while a box waits.
    EXPECT_FALSE(lines[1].contains("message"));
    EXPECT_EQ(lines[3]["dialog"], 700);
    EXPECT_EQ(lines[3]["events"], Json::array({event}));
    EXPECT_EQ(lines[3]["message"].dump(),
              R"({"text":"أتترك الحالة؟","caption":"Talvik of Fulbex",)"
              R"("buttons":["نعم","لا"],"default":"لا"})");
    EXPECT_EQ(lines[3]["controls"], lines[0]["controls"]);
    EXPECT_FALSE(lines[4].contains("message"));
    EXPECT_FALSE(lines[6].contains("message"));
    EXPECT_EQ(dlg.listAnswers, (std::vector<int>{IDNO, IDYES, IDNO}));
    EXPECT_EQ(ErrorsOf(lines), std::vector<std::string>{});
}

TEST(SessionBoxes, AWaitingBoxTakesOnlyAnAnswerNamingOneOfItsButtons) {
    CQuestionDlg dlg;
    bool bRefused = false;
    const std::vector<Json> lines = Drive(dlg,
                                          "[\"answer\", \"نعم\"]\n"
                                          "[\"boxes\", \"always\"]\n"
                                          "[\"boxes\", \"ask\"]\n"
                                          "[\"click\", 12]\n"
                                          "[\"click\", 12]\n"
                                          "[\"answer\", \"ربما\"]\n"
                                          "[\"answer\", 6]\n"
                                          "[\"answer\", \"لا\"]\n"
                                          "[\"click\", 12]\n",
                                          nullptr, &bRefused);
    EXPECT_TRUE(bRefused);
    EXPECT_EQ(ErrorsOf(lines),
              (std::vector<std::string>{
                  "line 1: no message box waits for an answer",
                  "line 2: \"boxes\" takes how message boxes are answered: [\"boxes\", \"ask\"] "
                  "or [\"boxes\", \"default\"]",
                  "line 5: a message box waits: answer it with [\"answer\", CAPTION], one of "
                  "\"نعم\", \"لا\"",
                  "line 6: the message box has no button \"ربما\"; its buttons are \"نعم\", \"لا\"",
                  "line 7: \"answer\" takes the caption of one of the box's buttons: "
                  "[\"answer\", CAPTION]"}));
    // The box waited through every refusal, then the end of input left the
    // second one to its default.
    ASSERT_EQ(lines.size(), 11u);
    for (std::size_t n = 4; n <= 7; ++n) EXPECT_TRUE(lines[n].contains("message")) << n;
    EXPECT_FALSE(lines[8].contains("message"));
    EXPECT_TRUE(lines[9].contains("message"));
    // The same value for two reasons: the first No was named by the script, the second is the
    // default taken at the end of input.
    EXPECT_EQ(dlg.listAnswers, (std::vector<int>{IDNO, IDNO}));
    EXPECT_EQ(dlg.nClicks, 0);
}

// The engine's date prompt, nested in a click of a dialog over a knowledge base.
class SessionPromptTest : public ::testing::Test {
  protected:
    // The rule's premise needs a value for `sown`, and working memory is new and holds none, so
    // running the inference makes the engine ask with m_strPrompt. The knowledge base has to be
    // complete before Load builds the document from it.
    SessionPromptTest() {
        CConcept& plant = m_kb.Concept("plant", Cp1256Of("النبات"));
        m_kb.Property(plant, "sown", "date").m_strPrompt = Cp1256Of("ما تاريخ الزراعة؟");
        m_kb.Rule(m_kb.Cluster("age"), "sown", "@plant.sown==@plant.sown", "");
        m_kb.Inference("CalculateAge", {"age"});
        m_pDoc = m_kb.Load();
        m_pDoc->AddView(&m_view);
        m_view.SetClock(&m_clock);
        m_pDoc->NewWorkingMemory();
    }

    // Button 12 runs the inference, as a screen's handler would.
    class CAskingDlg : public CEveryKindDlg {
      public:
        // The handler keeps a reference to the document, so the document must outlive the dialog.
        // Here it belongs to the fixture, and the dialogs are locals of the tests.
        explicit CAskingDlg(CZenkorDoc& doc) {
            OnClicked(12, [&doc] { RunInference(doc, "CalculateAge"); });
        }
    };

    Fixture::CKbBuilder m_kb;
    std::unique_ptr<CZenkorDoc> m_pDoc;
    CZenkorView m_view;
    // Fixed so that the prompt's window of dates does not move with the real day: seen from 18
    // December 2026, 1/12/2026 is accepted and 1/1/2000 is not.
    CFixedClock m_clock{CDateTime{2026, 12, 18, 12, 0, 0}};
};

TEST_F(SessionPromptTest, APromptRunsItsOwnLoopInsideTheClick) {
    CAskingDlg dlg(*m_pDoc);
    const std::vector<Json> lines = Drive(dlg,
                                          "[\"click\", 12]\n"
                                          "[\"type\", 1161, \"1/1/2000\"]\n"
                                          "[\"enter\"]\n"
                                          "[\"type\", 1161, \"1/12/2026\"]\n"
                                          "[\"enter\"]\n"
                                          "[\"close\"]\n",
                                          m_pDoc.get());
    // The four states of 153 are the prompt opened, the first date typed, that date refused, and
    // the second date typed. Dialog 700 comes back only when the second Enter closes the prompt
    // and lets the click's handler return.
    EXPECT_EQ(DialogsOf(lines), (std::vector<Json>{700, 153, 153, 153, 153, 700}));
    EXPECT_EQ(lines[1]["controls"].dump(),
              R"({"1099":{"text":"ما تاريخ الزراعة؟","enabled":true},)"
              R"("1161":{"text":"","enabled":true},"1":{"enabled":true}})");
    EXPECT_EQ(lines[1]["events"].dump(), R"([{"opened":153}])");
    // Outside the window of dates: the prompt's message, and it stays.
    ASSERT_EQ(lines[3]["events"].size(), 1u);
    EXPECT_TRUE(lines[3]["events"][0].contains("message"));
    EXPECT_EQ(lines[5]["events"].dump(), R"([{"closed":153,"result":1}])");
    EXPECT_EQ(lines[5]["wm"].dump(), R"({"plant-sown":["#1/12/2026#"]})");
}

TEST_F(SessionPromptTest, EndOfInputCancelsThePromptThenItsScreen) {
    CAskingDlg dlg(*m_pDoc);
    const std::vector<Json> lines = Drive(dlg, "[\"click\", 12]\n", m_pDoc.get());
    // The end of input cancels the prompt, which gives the third state, with nothing added to
    // working memory. Dialog 700 is then cancelled too, without a line, so its result is checked
    // on the dialog itself.
    EXPECT_EQ(DialogsOf(lines), (std::vector<Json>{700, 153, 700}));
    EXPECT_EQ(lines[2]["events"].dump(), R"([{"closed":153,"result":2}])");
    EXPECT_EQ(lines[2]["wm"].dump(), "{}");
    EXPECT_EQ(dlg.GetResult(), IDCANCEL);
}

TEST(SessionControls, AProgramThatKeepsOpeningDialogsIsStopped) {
    // A click that reopens its dialog until it is confirmed.
    class CInsistingDlg : public CEveryKindDlg {
      public:
        CInsistingDlg() {
            OnClicked(12, [this] {
                // Once the script is used up, each opening of the inner dialog is cancelled at
                // once, so DoModal never gives IDOK and this loop cannot end by itself.
                while (m_inner.DoModal() != IDOK) {
                }
            });
        }

      private:
        CEveryKindDlg m_inner;
    } dlg;
    // The session has to break the loop by throwing. The exception passes through the inner
    // DoModal, the click handler and the outer DoModal before it leaves Drive.
    EXPECT_THROW(Drive(dlg, "[\"click\", 12]\n"), std::runtime_error);
}

}  // namespace
