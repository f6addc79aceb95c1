// Pictures of a pest through the generated page "1.htm", and the help page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DiagnosisFixture.h"
#include "common/HelpDlg.h"
#include "diagnosis/DiagnosisIds.h"
#include "diagnosis/PictureDlg.h"
#include "diagnosis/PicturePage.h"
#include "engine/Engine.h"
#include "kb/ZenkorDoc.h"

namespace {

using Fixture::ReadFile;

using Grower::Choose;
using Grower::Items;
using Grower::Select;
using Strings = std::vector<std::string>;

// Dialog and control numbers are taken from the classes that own them, so a renumbered resource is
// followed here without an edit.
constexpr int IDD_PICTURE = CPictureDlg::IDD;
constexpr int IDD_HELP = CHelpDlg::IDD;
constexpr int IDC_EXPECTED_PICTURE = Diagnosis::IDC_EXPECTED_PICTURE;
constexpr int IDC_CONFIRMED_PICTURE = Diagnosis::IDC_CONFIRMED_PICTURE;

// The base fixture supplies the temporary folder, the document and the scripted dialogs as
// members. It can also be built on its own, as the write failure test does once per case.
class PicturesTest : public ::testing::Test, public CDiagnosisFixture {
  protected:
    std::filesystem::path Page() const { return m_dir.Path() / "1.htm"; }
    // The name goes in as it stands, so a caller whose name holds markup characters passes the
    // form already escaped.
    std::string Img(const std::string& strName) const {
        return "<img src=\"file://" + m_dir.Path().string() + "/image/" + strName + "\"></img>";
    }

    // The rust and the mold expected: the pods' symptom written straight into
    // working memory (a young plant is not offered the pods), then a spot.
    void PredictRustAndMold(CDiagnosisDlg& dlg) {
        // This write bypasses the screen, so the choice on the next line is what starts the
        // evaluation that sees both symptoms; the order matters. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        AssignValue(Doc(), "pods", "symptoms", Ar("بقع غائرة"));
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
        ASSERT_EQ(Items(dlg.m_wndExpected), (Strings{Ar("الصدأ"), Ar("العفن")}));
    }

    // Presses the picture button and gives back the page the dialog showed.
    std::string ShowPicture(CDiagnosisDlg& dlg, int nButton) {
        // The starting text differs from an empty page, so a result of "" proves that a dialog
        // opened and showed nothing.
        std::string strShown = "<no dialog>";
        // The script has to be queued before the click, because the dialog runs inside UserClick
        // and has ended when that returns.
        m_backend.Expect(IDD_PICTURE, [&](CDialog& picture) {
            EXPECT_EQ(picture.GetWindowText(), Ar("صورة المرض"));
            EXPECT_EQ(picture.GetBrowser(1159).GetLocationURL(), Page().string());
            EXPECT_EQ(picture.GetBrowser(1159).GetNavigateCount(), 1);
            strShown = ReadFile(Page());
            picture.GetButton(IDOK).UserClick();
        });
        EXPECT_TRUE(dlg.GetButton(nButton).UserClick());
        EXPECT_EQ(m_backend.PendingCount(), 0) << "no picture dialog opened";
        return strShown;
    }
    // Presses the button when no dialog may open (the script backend throws if one does).
    void PressWithoutDialog(CDiagnosisDlg& dlg, int nButton) {
        // The opened dialogs already include the diagnosis screen and its date prompt, so the
        // count is compared with its earlier value and not with zero.
        const std::size_t nOpened = m_backend.GetOpened().size();
        EXPECT_TRUE(dlg.GetButton(nButton).UserClick());
        EXPECT_EQ(m_backend.GetOpened().size(), nOpened);
    }
};

// Up to 45 days only the young-plant pictures count; from 46 days, or with no
// age at all, every picture does.
TEST_F(PicturesTest, TheAgeDecidesWhichPicturesCount) {
    const struct {
        const char* pszName;
        int nAge;  // -1: no age
        bool bYoung;
    } cases[] = {{"44 days", 44, true},
                 {"45 days", 45, true},
                 {"46 days", 46, false},
                 {"no age", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        RunScreen(c.nAge < 0 ? "" : SownDaysAgo(c.nAge), [&](CDiagnosisDlg& dlg) {
            PredictRustAndMold(dlg);
            EXPECT_FALSE(dlg.GetButton(IDC_EXPECTED_PICTURE).IsWindowEnabled());
            // The mold's only picture is not a young-plant one.
            ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("العفن")));
            // Mold has the single picture "Mold 1.GIF": at 45 days it does not count and the
            // button stays disabled, at 46 days it does and the button is enabled.
            EXPECT_EQ(dlg.GetButton(IDC_EXPECTED_PICTURE).IsWindowEnabled(), !c.bYoung);
            ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("الصدأ")));
            EXPECT_TRUE(dlg.GetButton(IDC_EXPECTED_PICTURE).IsWindowEnabled());
            // Rust has one picture of each kind, so at 45 days the page holds one image and at 46
            // days two.
            EXPECT_EQ(dlg.IsImageAllowed("Rust 1.GIF"), !c.bYoung);
            EXPECT_TRUE(dlg.IsImageAllowed("Rust 2.GIF"));
            EXPECT_EQ(ShowPicture(dlg, IDC_EXPECTED_PICTURE),
                      c.bYoung ? Img("Rust 2.GIF") : Img("Rust 1.GIF") + Img("Rust 2.GIF"));
        });
    }
}

TEST_F(PicturesTest, EachRequestRewritesThePageForItsPest) {
    // An image object with an empty list is not the same as no image object, for which the
    // confirmed list's test expects a disabled button.
    Kb().Image("Blight", {});
    RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
        PredictRustAndMold(dlg);
        ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("الصدأ")));
        EXPECT_EQ(ShowPicture(dlg, IDC_EXPECTED_PICTURE), Img("Rust 1.GIF") + Img("Rust 2.GIF"));
        ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("العفن")));
        EXPECT_EQ(ShowPicture(dlg, IDC_EXPECTED_PICTURE), Img("Mold 1.GIF"));

        // An image object with no pictures: the button counts it, the page is empty.
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("اللون"), Ar("أصفر")));
        ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("اللفحة")));
        EXPECT_TRUE(dlg.GetButton(IDC_EXPECTED_PICTURE).IsWindowEnabled());
        EXPECT_EQ(ShowPicture(dlg, IDC_EXPECTED_PICTURE), "");

        // A refill leaves the button enabled with nothing selected: nothing happens.
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("ثقوب")));
        // The choice above filled the list anew and dropped the selection, while the button kept
        // the state that blight gave it. A click can therefore arrive with no pest to show.
        ASSERT_EQ(dlg.m_wndExpected.GetCurSel(), LB_ERR);
        // With the old page removed, a file found after the click could only come from that click.
        std::filesystem::remove(Page());
        PressWithoutDialog(dlg, IDC_EXPECTED_PICTURE);
        EXPECT_FALSE(std::filesystem::exists(Page()));
    });
}

// A pest without an image object gets an emptied page and no dialog; the
// confirmed list's button works the same way.
TEST_F(PicturesTest, ConfirmedPestsHaveTheirOwnButton) {
    RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("اللون"), Ar("أصفر")));
        // Button 1102 moves from prediction to confirmation. It needs an expected pest first,
        // hence the two choices before it; the two after it confirm both pests.
        ASSERT_TRUE(dlg.GetButton(1102).UserClick());
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بقع بنية")));
        ASSERT_TRUE(Choose(dlg, Ar("الطقس"), Ar("الجو"), Ar("رطب")));
        ASSERT_EQ(Items(dlg.m_wndConfirmed), (Strings{Ar("الصدأ"), Ar("اللفحة")}));
        ASSERT_TRUE(Select(dlg.m_wndConfirmed, Ar("اللفحة")));
        EXPECT_FALSE(dlg.GetButton(IDC_CONFIRMED_PICTURE).IsWindowEnabled());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // ShowPestPicture runs. That one is called directly, as the button is disabled for this
        // pest.
        std::ofstream(Page()) << "earlier page";
        const std::size_t nOpened = m_backend.GetOpened().size();
        dlg.ShowPestPicture(dlg.m_wndConfirmed);
        EXPECT_EQ(ReadFile(Page()), "");
        EXPECT_EQ(m_backend.GetOpened().size(), nOpened) << "no picture dialog";
        ASSERT_TRUE(Select(dlg.m_wndConfirmed, Ar("الصدأ")));
        EXPECT_TRUE(dlg.GetButton(IDC_CONFIRMED_PICTURE).IsWindowEnabled());
        EXPECT_FALSE(dlg.GetButton(IDC_EXPECTED_PICTURE).IsWindowEnabled());
        EXPECT_EQ(ShowPicture(dlg, IDC_CONFIRMED_PICTURE), Img("Rust 1.GIF") + Img("Rust 2.GIF"));
    });
}

// Names are escaped inside the attribute and written in UTF-8; blanks stay.
TEST_F(PicturesTest, NamesCanNeitherEndTheAttributeNorAddMarkup) {
    // Quotes, angle brackets and ampersands must each be escaped exactly once: the ampersands that
    // begin the entities are not escaped again. The second name shows that Arabic letters are
    // written as they are.
    Kb().Image("Blight", {"a\"><script>alert(1)</script>&b.GIF", Ar("لفحة 1.GIF")});
    RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("اللون"), Ar("أصفر")));
        ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("اللفحة")));
        EXPECT_EQ(
            ShowPicture(dlg, IDC_EXPECTED_PICTURE),
            Img("a&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;b.GIF") + Img("لفحة 1.GIF"));
    });
}

TEST(PicturePageTest, AddressesAreFileUrlsOfTheAbsoluteFolder) {
    EXPECT_EQ(PicturePage::ImageBaseUrl("/home/u/kb"), "file:///home/u/kb/image/");
    EXPECT_EQ(PicturePage::ImageBaseUrl("/"), "file:///image/");
    EXPECT_EQ(PicturePage::PageHtml("file:///k/image/", {"Rust 2.GIF", "x&y"}),
              "<img src=\"file:///k/image/Rust 2.GIF\"></img>"
              "<img src=\"file:///k/image/x&amp;y\"></img>");
    EXPECT_EQ(PicturePage::PageHtml("file:///k/image/", {}), "");
}

// The file-error message for each way a write fails: a full disk says so, and a name
// that holds a folder, FIFO or device (refused, no errno) is an access denied.
TEST(PicturePageMessage, SaysWhatHappened) {
    const std::filesystem::path page = "/kb/1.htm";
    EXPECT_EQ(PicturePage::WriteFailureMessage(page, ENOSPC),
              "/kb/1.htm could not be written: the disk is full.");
    EXPECT_EQ(PicturePage::WriteFailureMessage(page, EDQUOT),
              "/kb/1.htm could not be written: the disk is full.");
    EXPECT_EQ(PicturePage::WriteFailureMessage(page, 0), "Access to /kb/1.htm was denied.");
    EXPECT_EQ(PicturePage::WriteFailureMessage(page, EIO),
              "A hardware I/O error was reported while accessing /kb/1.htm.");
}

// A page that cannot be written is reported by its full path; no dialog opens.
TEST_F(PicturesTest, APageThatCannotBeWrittenIsReported) {
    enum class EBlock { MissingFolder, PageIsAFolder, ReadOnlyFolder };
    const struct {
        const char* pszName;
        EBlock nBlock;
    } cases[] = {{"folder missing", EBlock::MissingFolder},
                 {"page is a folder", EBlock::PageIsAFolder},
                 {"read-only folder", EBlock::ReadOnlyFolder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Permission bits do not hold root back, so the page would be written and the case would
        // have no failure to report.
        if (c.nBlock == EBlock::ReadOnlyFolder && geteuid() == 0) {
            continue;  // root writes anywhere
        }
        // Each case alters its folder and counts messages and dialogs from zero, so it gets its
        // own fixture. Reach its members through "fixture.", since a bare m_backend or m_dir is
        // the test's own.
        CDiagnosisFixture fixture;
        std::filesystem::path folder = fixture.m_dir.Path();
        switch (c.nBlock) {
            case EBlock::MissingFolder:
                folder /= "missing";
                break;
            case EBlock::PageIsAFolder:
                std::filesystem::create_directory(folder / "1.htm");
                break;
            case EBlock::ReadOnlyFolder:
                std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::remove);
                break;
        }
        // The page's place follows the document's path name, so changing it after the load points
        // the write at the blocked folder.
        fixture.Load().SetPathName((folder / "Fulbex.KB").string());
        fixture.RunScreen(fixture.SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
            ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
            ASSERT_TRUE(Select(dlg.m_wndExpected, Ar("الصدأ")));
            ASSERT_TRUE(dlg.GetButton(IDC_EXPECTED_PICTURE).UserClick());
            ASSERT_EQ(fixture.m_backend.GetMessages().size(), 1u);
            const CScriptBackend::CMessage& message = fixture.m_backend.GetMessages()[0];
            EXPECT_NE(message.strText.find((folder / "1.htm").string()), std::string::npos)
                << message.strText;
            EXPECT_EQ(message.strCaption, "Talvik of Fulbex");
            // 149 is the diagnosis screen and 153 the sowing date prompt that it opens.
            EXPECT_EQ(fixture.m_backend.GetOpened(), (std::vector<int>{149, 153}))
                << "no picture dialog";
            // In the folder case the name exists because the folder itself is found; in the others
            // no file may appear.
            EXPECT_EQ(std::filesystem::exists(folder / "1.htm"), c.nBlock == EBlock::PageIsAFolder);
            EXPECT_FALSE(dlg.IsEnded());
        });
        // Entries cannot be removed from a folder without write permission, so it is given back
        // before the fixture goes out of scope.
        std::filesystem::permissions(fixture.m_dir.Path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
}

TEST_F(PicturesTest, HelpOpensTheManualAtTheDiagnosisAnchor) {
    RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Choose(dlg, Ar("الأوراق"), Ar("البقع"), Ar("بثرات")));
        m_backend.Expect(IDD_HELP, [&](CDialog& help) {
            EXPECT_EQ(help.GetBrowser(1159).GetLocationURL(),
                      m_dir.Path().string() + "/help/user_manual.htm#D1");
            help.GetButton(IDOK).UserClick();
        });
        ASSERT_TRUE(dlg.GetButton(1105).UserClick());
        // Back on the screen as it was.
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(Items(dlg.m_wndExpected), Strings{Ar("الصدأ")});
        // The three rows are the heading, the chosen symptom and the blank last row.
        EXPECT_EQ(dlg.m_wndSymptoms.GetRows(), 3);
    });
}

}  // namespace
