/*
 * Runs the application's start-up inside the test process, from a temporary current directory, and
 * checks the documents, messages and screens that result. A test writes the data files it wants,
 * registers the main screen if start-up should get that far, calls Run and then looks at the
 * application and the backend. Facts that hold while the main screen is open are copied into
 * fixture members by its script. A missing or broken knowledge base ends start-up with a failure
 * code, whereas trouble with the working memories costs one message and leaves that document
 * empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KbFixture.h"
#include "ShellTestSupport.h"
#include "engine/InterpreterView.h"
#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"
#include "platform/Dialog.h"
#include "platform/script/ScriptBackend.h"
#include "shell/MainMenuDlg.h"
#include "shell/ZenkorApp.h"

namespace {

using Fixture::Bytes;

constexpr int IDD_MAIN = 162;

// A small knowledge base: one concept with one property.
Bytes SampleKb() {
    Fixture::CKbBuilder kb;
    CConcept& plant = kb.Concept("plant", Fixture::Cp1256Of("النبات"));
    kb.Property(plant, "age", "integer");
    return kb.GetBytes();
}

// One memory with one slot. The slot's key joins the concept and property names of SampleKb,
// "plant" and "age", with a hyphen.
Bytes SampleWm() {
    Fixture::CWmBuilder wm;
    wm.Slot(wm.Memory("case1"), "plant-age", {"30"});
    return wm.GetBytes();
}

// Start-up in a fresh current directory holding the files a case writes.
class StartupTest : public ::testing::Test {
  protected:
    void Write(const std::string& strName, const Bytes& bytes) { m_dir.Write(strName, bytes); }

    // The expected main screen: records what start-up handed it, then leaves with Escape.
    void ExpectMainScreen() {
        m_backend.Expect(IDD_MAIN, [this](CDialog& dlg) {
            m_bMainSeen = true;
            // The cast is needed to reach the two document pointers, and throws if the dialog with
            // this id is of another class.
            auto& main = dynamic_cast<CMainMenuDlg&>(dlg);
            m_pMainDoc = main.m_pDoc;
            m_pMainDoc2 = main.m_pDoc2;
            const CMainFrame* pFrame = m_app.GetMainFrame();
            ASSERT_NE(pFrame, nullptr);
            m_bFrameVisible = pFrame->IsWindowVisible();
            m_bFrameMenu = pFrame->HasMenu();
            // Taken while the main screen is up, so a message counted here was shown before it and
            // not after.
            m_nMessagesBeforeMain = m_backend.GetMessages().size();
            dlg.UserPressEscape();
        });
    }

    int Run(std::vector<std::string> listArgs = {}) {
        // The change of directory lasts only for this call. Checks made afterwards run in the old
        // directory, which is why KbPath builds on the full path of the temporary one.
        CCurrentDirScope cwd(m_dir.Path());
        return m_app.Run(listArgs);
    }

    std::string KbPath() const { return (m_dir.Path() / "Fulbex.KB").string(); }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> list;
        for (const auto& message : m_backend.GetMessages()) {
            // Checks the caption while collecting, so a test that compares the texts covers the
            // captions too.
            EXPECT_EQ(message.strCaption, "Talvik of Fulbex");
            list.push_back(message.strText);
        }
        return list;
    }

    // The order of these members matters: the application comes after the backend and its scope,
    // so it is built once they are in place and destroyed before them. The directory goes last.
    Fixture::CTempDir m_dir;
    CScriptBackend m_backend;
    CBackendScope m_scope{m_backend};
    CZenkorApp m_app;
    bool m_bMainSeen = false;
    // Not owned, only compared with the application's own documents.
    CZenkorDoc* m_pMainDoc = nullptr;
    CDoc2* m_pMainDoc2 = nullptr;
    // Starts as true, the opposite of what is expected, so the check fails if the script never
    // reached the frame.
    bool m_bFrameVisible = true;
    bool m_bFrameMenu = true;
    std::size_t m_nMessagesBeforeMain = 0;
};

TEST_F(StartupTest, BothFilesOpenThenTheMainScreenRunsOverThem) {
    Write("Fulbex.KB", SampleKb());
    Write("Fulbex_WM.KB", SampleWm());
    ExpectMainScreen();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_bMainSeen);
    EXPECT_TRUE(m_backend.GetMessages().empty());

    CZenkorDoc* pDoc = m_app.GetDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetPathName(), KbPath());
    EXPECT_EQ(pDoc->m_mapConcepts.GetCount(), 1u);
    EXPECT_EQ(m_app.GetDoc2()->m_mapMemories.GetCount(), 1u);
    // The main screen must work on the very documents the application opened, not on copies, so
    // the addresses are compared.
    EXPECT_EQ(m_pMainDoc, pDoc);
    EXPECT_EQ(m_pMainDoc2, m_app.GetDoc2());
    // The engine finds the interpreter through the document's first view.
    CZenkorView& view = m_app.GetMainFrame()->GetView();
    EXPECT_EQ(pDoc->GetFirstView(), &view);
    EXPECT_NE(dynamic_cast<CInterpreterView*>(pDoc->GetFirstView()), nullptr);
    EXPECT_EQ(view.m_pDoc2, m_app.GetDoc2());
    // The user never sees the frame.
    EXPECT_FALSE(m_bFrameVisible);
    EXPECT_FALSE(m_bFrameMenu);
    // The knowledge base joins the recent files, which are saved at exit.
    EXPECT_EQ(m_app.GetRecentFiles().GetFiles(), std::vector<std::string>{KbPath()});
    // Read from the settings after Run has returned, which shows that the list was written out and
    // not just kept in memory.
    EXPECT_EQ(m_backend.Settings().Read("Recent File List", "File1"), KbPath());
}

TEST_F(StartupTest, MissingKnowledgeBaseNamesItsFullPathAndEnds) {
    Write("Fulbex_WM.KB", SampleWm());
    // No main screen is registered here, because start-up has to stop before it.
    EXPECT_EQ(Run(), CZenkorApp::kExitFailure);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{KbPath() + " was not found."});
    EXPECT_TRUE(m_backend.GetOpened().empty()) << "no main screen without a knowledge base";
    EXPECT_EQ(m_app.GetDocument(), nullptr);
    EXPECT_EQ(m_app.GetMainFrame(), nullptr);
}

TEST_F(StartupTest, MissingKnowledgeBaseInAFolderTheCodePageLacksIsNamedExactly) {
    // "ö" has no place in Windows-1256; the message box shows the path as the
    // file system spells it, not "bj?rn".
    std::filesystem::path folder =
        m_dir.Path() / std::filesystem::path(u8"björn") / std::filesystem::path(u8"كتب");
    std::filesystem::create_directories(folder);
    // The fixture's Run always enters the temporary directory itself, so this test enters the
    // nested folder on its own and uses a separate application.
    CZenkorApp app;
    CCurrentDirScope cwd(folder);
    EXPECT_EQ(app.Run({}), CZenkorApp::kExitFailure);
    ASSERT_EQ(m_backend.GetMessages().size(), 1u);
    // u8string yields char8_t, which does not compare with std::string; the bytes are copied over
    // unchanged.
    std::u8string path = (folder / "Fulbex.KB").u8string();
    EXPECT_EQ(m_backend.GetMessages()[0].text.GetUtf8(),
              std::string(path.begin(), path.end()) + " was not found.");
}

TEST_F(StartupTest, BrokenKnowledgeBaseIsReportedAndEnds) {
    const Bytes good = SampleKb();
    // The second case lacks just its last byte. The third has 11 bytes: two zero header numbers, a
    // 0xFFFF word and a single byte after it.
    const Bytes cases[] = {
        Fixture::Truncated(good, 8),  // ends after the two header numbers
        Fixture::Truncated(good, good.size() - 1),
        Fixture::CByteWriter().Dword(0).Dword(0).Word(0xFFFF).Byte(1).GetBytes(),
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        m_backend.ClearMessages();
        Write("Fulbex.KB", bytes);
        Write("Fulbex_WM.KB", SampleWm());
        // A new application for each case, so nothing carries over from the start-up that failed
        // before. Write replaces the files of the previous pass.
        CZenkorApp app;
        CCurrentDirScope cwd(m_dir.Path());
        EXPECT_EQ(app.Run({}), CZenkorApp::kExitFailure);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Unexpected file format."});
    }
    EXPECT_TRUE(m_backend.GetOpened().empty());
}

TEST_F(StartupTest, EmptyFilesOpenAsEmptyDocuments) {
    // A file of no bytes counts as an empty document and gives no message, unlike one that breaks
    // off after its header numbers.
    Write("Fulbex.KB", {});
    Write("Fulbex_WM.KB", {});
    ExpectMainScreen();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_bMainSeen);
    EXPECT_TRUE(m_backend.GetMessages().empty());
    EXPECT_EQ(m_app.GetDocument()->m_mapConcepts.GetCount(), 0u);
    EXPECT_EQ(m_app.GetDoc2()->m_mapMemories.GetCount(), 0u);
}

TEST_F(StartupTest, MissingWorkingMemoriesGiveOneMessageAndTheMainScreenStillOpens) {
    Write("Fulbex.KB", SampleKb());
    ExpectMainScreen();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_bMainSeen);
    // This message gives the bare file name, while the one for the knowledge base gives the full
    // path.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Fulbex_WM.KB was not found."});
    EXPECT_EQ(m_nMessagesBeforeMain, 1u);
    EXPECT_EQ(m_app.GetDoc2()->m_mapMemories.GetCount(), 0u);
}

TEST_F(StartupTest, BrokenWorkingMemoriesLeaveAnEmptyDocument) {
    Write("Fulbex.KB", SampleKb());
    const Bytes wm = SampleWm();
    Write("Fulbex_WM.KB", Fixture::Truncated(wm, wm.size() - 2));
    ExpectMainScreen();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Unexpected file format."});
    EXPECT_EQ(m_app.GetDoc2()->m_mapMemories.GetCount(), 0u);
    // The failed file leaves no path behind, so the document is not tied to it.
    EXPECT_TRUE(m_app.GetDoc2()->GetPathName().empty());
}

TEST_F(StartupTest, FileOnTheCommandLineIsIgnored) {
    Write("Fulbex.KB", SampleKb());
    Write("Fulbex_WM.KB", SampleWm());
    // Had this empty file been opened instead, the path would differ and the concept count would
    // be 0, not 1.
    const std::filesystem::path other = m_dir.Write("Other.kb", {});
    ExpectMainScreen();
    EXPECT_EQ(Run({other.string()}), 0);
    EXPECT_EQ(m_app.GetDocument()->GetPathName(), KbPath());
    EXPECT_EQ(m_app.GetDocument()->m_mapConcepts.GetCount(), 1u);
}

// The knowledge base lies elsewhere (say, next to the program); only the current
// directory counts.
TEST_F(StartupTest, KnowledgeBaseIsTakenFromTheCurrentDirectoryOnly) {
    Fixture::CTempDir elsewhere;
    elsewhere.Write("Fulbex.KB", SampleKb());
    // The argument names a good knowledge base, yet the message still speaks of the current
    // directory.
    EXPECT_EQ(Run({(elsewhere.Path() / "Fulbex.KB").string()}), CZenkorApp::kExitFailure);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{KbPath() + " was not found."});
}

}  // namespace
