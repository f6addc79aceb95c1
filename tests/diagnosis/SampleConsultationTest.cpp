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

TEST(SampleConsultationTest, FromSymptomsToTheTreatmentTableAndANewCase) {
    Fixture::CTempDir dir;
    std::filesystem::copy_file(FULBEX_SAMPLE_KB, dir.Path() / "Fulbex.KB");
    CZenkorDoc doc;
    const std::string strPath = (dir.Path() / "Fulbex.KB").string();
    ASSERT_TRUE(doc.OnOpenDocument(strPath)) << doc.GetOpenMessage();
    doc.SetPathName(strPath);
    CInterpreterView view;
    CDialogPromptPort port;
    CFixedClock clock(CDateTime{2026, 10, 31, 12, 0, 0});
    view.SetPromptPort(&port);
    view.SetClock(&clock);
    doc.AddView(&view);

    CScriptBackend backend;
    CBackendScope scope(backend);
    auto SowingDate = [&](const char* pszDate) {
        backend.Expect(153, [pszDate](CDialog& dlg) {
            dlg.GetEdit(1161).UserType(pszDate);
            dlg.UserPressEnter();
        });
    };
    SowingDate("1/9/2026");
    backend.Expect(149, [&](CDialog& screen) {
        CDiagnosisDlg& dlg = static_cast<CDiagnosisDlg&>(screen);
        EXPECT_EQ(dlg.m_nPlantAge, 60);
        ASSERT_TRUE(
            Choose(dlg, Ar("الأوراق"), Ar("البقع على الأوراق"), Ar("بثرات صغيرة بنية محمرة")));
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("ما يغطي سطح الورقة"), Ar("مسحوق أبيض دقيقي")));
        EXPECT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("البياض الدقيقي"), Ar("الصدأ")}));

        ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("الصدأ")));
        backend.Expect(178, [](CDialog& picture) { picture.GetButton(IDOK).UserClick(); });
        ASSERT_TRUE(dlg.GetButton(1158).UserClick());
        std::ifstream page(dir.Path() / "1.htm", std::ios::binary);
        std::ostringstream html;
        html << page.rdbuf();
        const std::string strImages = "file://" + dir.Path().string() + "/image/";
        EXPECT_EQ(html.str(), "<img src=\"" + strImages + "Rust 1.GIF\"></img><img src=\"" +
                                  strImages + "Rust 2.GIF\"></img>");

        ASSERT_TRUE(dlg.GetButton(1102).UserClick());
        ASSERT_TRUE(Choose(dlg, Ar("الطقس"), Ar("حالة الجو"), Ar("ندى غزير في الصباح")));
        EXPECT_EQ(Items(dlg.m_wndConfirmed), Strings{Ar("الصدأ")});
        // The treatment hand-over ends with the treatment programme screen.
        backend.Expect(160, [](CDialog& programme) { programme.UserPressEscape(); });
        ASSERT_TRUE(dlg.GetButton(1104).UserClick());
        const CValueList* pMaterials = FindSlot(doc, "Rust-Treated_By");
        ASSERT_NE(pMaterials, nullptr);
        EXPECT_GT(pMaterials->GetSize(), 0u);

        SowingDate("1/10/2026");
        ASSERT_TRUE(dlg.GetButton(1103).UserClick());
        EXPECT_EQ(dlg.m_nPlantAge, 30);
        EXPECT_TRUE(Items(dlg.m_wndExpected).empty());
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
    // Only the treatment programme may stay unopened while its screens are elsewhere.
    for (int nID : backend.PendingDialogs()) {
        EXPECT_EQ(nID, 160);
    }
}

}  // namespace
