// A whole consultation on the sample knowledge base, from the main screen, as a
// grower clicks it: the sowing date, symptoms, a picture, confirmation, the
// treatment table, a new case, exit.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DiagnosisFixture.h"
#include "engine/Engine.h"
#include "kb/ZenkorDoc.h"
#include "shell/MainMenuDlg.h"

namespace {

using Grower::Choose;
using Grower::Items;
using Grower::Select;
using Strings = std::vector<std::string>;

// Nothing is clicked until DoModal at the end. The code before it queues handlers by dialog
// number, and each runs while its dialog is open, so the handlers nest: the main screen's click
// opens the diagnosis screen, whose clicks open the others. They capture locals by reference, so
// those must outlive DoModal.
TEST(SampleConsultationTest, FromSymptomsToTheTreatmentTableAndANewCase) {
    Fixture::CTempDir dir;
    // The picture page is written beside the knowledge base, so the test works on a copy in its
    // own folder.
    std::filesystem::copy_file(FULBEX_SAMPLE_KB, dir.Path() / "Fulbex.KB");
    CZenkorDoc doc;
    const std::string strPath = (dir.Path() / "Fulbex.KB").string();
    ASSERT_TRUE(doc.OnOpenDocument(strPath)) << doc.GetOpenMessage();
    doc.SetPathName(strPath);
    CInterpreterView view;
    CDialogPromptPort port;
    // Ages count back from this fixed day, and dates are typed day first: 1/9/2026 gives 29 days
    // left in September plus 31 in October, 60 in all, and 1/10/2026 gives 30.
    CFixedClock clock(CDateTime{2026, 10, 31, 12, 0, 0});
    view.SetPromptPort(&port);
    view.SetClock(&clock);
    doc.AddView(&view);

    CScriptBackend backend;
    CBackendScope scope(backend);
    auto SowingDate = [&](const char* pszDate) {
        // The pointer is captured by value because the handler runs after SowingDate has returned;
        // the literals passed in live on.
        backend.Expect(153, [pszDate](CDialog& dlg) {
            dlg.GetEdit(1161).UserType(pszDate);
            dlg.UserPressEnter();
        });
    };
    SowingDate("1/9/2026");
    backend.Expect(149, [&](CDialog& screen) {
        CDiagnosisDlg& dlg = static_cast<CDiagnosisDlg&>(screen);
        // The sowing date has been answered by the time this handler starts, so the age is already
        // set.
        EXPECT_EQ(dlg.m_nPlantAge, 60);
        ASSERT_TRUE(
            Choose(dlg, Ar("الأوراق"), Ar("البقع على الأوراق"), Ar("بثرات صغيرة بنية محمرة")));
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("ما يغطي سطح الورقة"), Ar("مسحوق أبيض دقيقي")));
        EXPECT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("البياض الدقيقي"), Ar("الصدأ")}));

        ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("الصدأ")));
        backend.Expect(178, [](CDialog& picture) { picture.GetButton(IDOK).UserClick(); });
        ASSERT_TRUE(dlg.GetButton(1158).UserClick());
        // The page stays on disk after its dialog closes. At 60 days, past the 45-day limit for
        // young-plant pictures, all three rust pictures are listed.
        std::ifstream page(dir.Path() / "1.htm", std::ios::binary);
        std::ostringstream html;
        html << page.rdbuf();
        const std::string strImages = "file://" + dir.Path().string() + "/image/";
        EXPECT_EQ(html.str(), "<img src=\"" + strImages + "Rust 1.GIF\"></img><img src=\"" +
                                  strImages + "Rust 2.GIF\"></img><img src=\"" + strImages +
                                  "Rust 3.GIF\"></img>");

        ASSERT_TRUE(dlg.GetButton(1102).UserClick());
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("فحص الأوراق بالعدسة"),
                           Ar("بالعدسة بثرات تنفجر عن جراثيم بنية محمرة")));
        EXPECT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
        // Rust has alternatives: the grower picks one, then reads the programme.
        backend.Expect(161, [](CDialog& alternatives) {
            ASSERT_TRUE(Select(alternatives.GetListBox(1111), Ar("الصدأ")));
            ASSERT_TRUE(Select(alternatives.GetListBox(1112), Ar("مانكوزيب 80% WP")));
            ASSERT_TRUE(alternatives.GetButton(2).UserClick());
            // The choice made for the only confirmed pest takes it off the list.
            EXPECT_TRUE(Items(alternatives.GetListBox(1111)).empty());
            alternatives.GetButton(IDOK).UserClick();
        });
        backend.Expect(160, [](CDialog& programme) {
            EXPECT_EQ(Items(programme.GetListBox(1107)), Strings{Ar("مانكوزيب 80% WP")});
            ASSERT_TRUE(Select(programme.GetListBox(1107), Ar("مانكوزيب 80% WP")));
            EXPECT_FALSE(programme.GetEdit(1110).GetWindowText().empty());
            EXPECT_EQ(Items(programme.GetListBox(1109)), Strings{Ar("الصدأ")});
            programme.UserPressEscape();
        });
        // Both treatment dialogs open and close within this click, so their handlers had to be
        // queued first.
        ASSERT_TRUE(dlg.GetButton(1104).UserClick());
        // Read before the new case, which empties working memory of treatment results.
        const CValueList* pMaterials = FindSlot(doc, "Rust-Treated_By");
        ASSERT_NE(pMaterials, nullptr);
        EXPECT_GT(pMaterials->GetSize(), 0u);

        SowingDate("1/10/2026");
        backend.AnswerMessageBox(IDYES);  // discard the case
                ASSERT_TRUE(dlg.GetButton(1103).UserClick());
        EXPECT_EQ(dlg.m_nPlantAge, 30);
        EXPECT_TRUE(Items(dlg.m_wndExpected).empty());
        // With no symptoms, the heading and one blank row remain.
        EXPECT_EQ(dlg.m_wndSymptoms.GetRows(), 2);
        const Strings listElements = Items(dlg.m_wndElements);
        EXPECT_EQ(std::count(listElements.begin(), listElements.end(), Ar("القرون")), 0)
            << "no pods for a plant of 30 days";
        dlg.GetButton(1100).UserClick();
    });
    backend.Expect(162, [](CDialog& main) {
        ASSERT_TRUE(main.GetButton(1117).UserClick());
        main.UserPressEscape();
    });
    CMainMenuDlg main;
    main.SetDocuments(&doc, nullptr);
    main.DoModal();
    // A failed ASSERT inside a handler leaves only that handler, so this also catches dialogs that
    // were never reached.
    EXPECT_EQ(backend.PendingCount(), 0);
}

}  // namespace
