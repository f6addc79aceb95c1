// Picture names are outside text: whatever a knowledge base calls a picture, the page
// "1.htm" holds exactly one <img> element for it, whose address reads back as the pictures'
// folder followed by the name, and nothing else. Checked by reading the page as HTML.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "DiagnosisFixture.h"
#include "diagnosis/DiagnosisIds.h"
#include "diagnosis/PictureDlg.h"
#include "diagnosis/PicturePage.h"
#include "kb/Cp1256.h"
#include "kb/ImageOb.h"

namespace {

using Fixture::ReadFile;

constexpr int IDD_PICTURE = CPictureDlg::IDD;
constexpr int IDC_EXPECTED_PICTURE = Diagnosis::IDC_EXPECTED_PICTURE;

// The character references HTML gives an attribute, decoded; nullopt for an "&" that
// starts none of them (a bare "&" would be read by a browser as it guesses).
std::optional<std::string> Unescape(std::string_view text) {
    static const std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool bKnown = false;
        for (const auto& [reference, c] : kReferences)
            if (text.substr(i, reference.size()) == reference) {
                out += c;
                i += reference.size();
                bKnown = true;
                break;
            }
        if (!bKnown)
            return std::nullopt;
    }
    return out;
}

// Reads the page as a sequence of <img src="..."></img> and nothing else: no text between
// elements, no other element or attribute. Gives the decoded addresses, or a reason.
struct CPage {
    std::vector<std::string> listSources;
    std::string strFault;
};

CPage ReadPage(std::string_view html) {
    CPage page;
    std::size_t i = 0;
    auto fail = [&](const std::string& strWhy) {
        page.strFault = strWhy + " at " + std::to_string(i);
        return page;
    };
    const std::string_view kOpen = "<img src=\"";
    const std::string_view kClose = "\"></img>";
    while (i < html.size()) {
        if (html.substr(i, kOpen.size()) != kOpen)
            return fail("not an <img src=\"");
        i += kOpen.size();
        // An attribute value ends at the next double quote; nothing inside it may be markup.
        const std::size_t nEnd = html.find('"', i);
        if (nEnd == std::string_view::npos)
            return fail("an unclosed address");
        const std::string_view value = html.substr(i, nEnd - i);
        if (value.find_first_of("<>") != std::string_view::npos)
            return fail("markup inside the address");
        const std::optional<std::string> decoded = Unescape(value);
        if (!decoded)
            return fail("an \"&\" that is no character reference");
        page.listSources.push_back(*decoded);
        i = nEnd;
        if (html.substr(i, kClose.size()) != kClose)
            return fail("more than the address in the element");
        i += kClose.size();
    }
    return page;
}

class HostileNamesTest : public ::testing::Test, public CDiagnosisFixture {};

}  // namespace

TEST_F(HostileNamesTest, EachNameIsOneEscapedImage) {
    const std::vector<std::string> names = {
        "a\"b.GIF",
        "\"><script>alert(1)</script>.GIF",
        "<b>bold</b>.GIF",
        "a&b.GIF",
        "&amp;.GIF",
        "'single' quotes.GIF",
        "javascript:alert(1)",
        "..a.GIF",
        "sub/a..b.GIF",
        "a#1.GIF",
        "a?x=1.GIF",
        "two  words .GIF",
        Ar("لفحة الأوراق 1.GIF"),
        "",
        "\" onerror=\"alert(1)",
    };
    Kb().Image("Blight", {});
    CImageOb* pImages = nullptr;
    Kb().Doc().m_mapImages.Lookup("Blight--", pImages);
    ASSERT_NE(pImages, nullptr);
    for (const std::string& strName : names) pImages->m_listStrings.AddTail(strName);

    RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Grower::Choose(dlg, Ar("الأوراق"), Ar("اللون"), Ar("أصفر")));
        ASSERT_TRUE(Grower::Select(dlg.m_wndExpected, Ar("اللفحة")));
        std::string strPage = "<no dialog>";
        m_backend.Expect(IDD_PICTURE, [&](CDialog& picture) {
            strPage = ReadFile(m_dir.Path() / PicturePage::kPageName);
            picture.GetButton(IDOK).UserClick();
        });
        EXPECT_TRUE(dlg.GetButton(IDC_EXPECTED_PICTURE).UserClick());

        const CPage page = ReadPage(strPage);
        ASSERT_EQ(page.strFault, "") << strPage;
        ASSERT_EQ(page.listSources.size(), names.size()) << strPage;
        const std::string strBase = PicturePage::ImageBaseUrl(m_dir.Path());
        for (std::size_t n = 0; n < names.size(); ++n)
            EXPECT_EQ(page.listSources[n],
                      strBase + PicturePage::EncodeUrlPath(Cp1256::ToUtf8(names[n])))
                << n;
        EXPECT_NE(strPage.find("a%231.GIF"), std::string::npos) << "a name's # is no fragment";
        EXPECT_NE(strPage.find("a%3Fx=1.GIF"), std::string::npos) << "nor its ? a query";
    });
}

// A name that reaches out of the pictures' folder is left out of the page, whichever
// separator it climbs with; the names around it stay.
TEST_F(HostileNamesTest, NamesOutsideThePicturesFolderAreLeftOut) {
    Kb().Image("Blight", {"../evil.png", "Rust 2.GIF", "/etc/passwd", "..\\evil.png",
                          "sub/../../x.png", "sub\\..", "sub/ok.GIF"});
    RunScreen(SownDaysAgo(60), [&](CDiagnosisDlg& dlg) {
        ASSERT_TRUE(Grower::Choose(dlg, Ar("الأوراق"), Ar("اللون"), Ar("أصفر")));
        ASSERT_TRUE(Grower::Select(dlg.m_wndExpected, Ar("اللفحة")));
        std::string strShown = "<no dialog>";
        m_backend.Expect(IDD_PICTURE, [&](CDialog& picture) {
            strShown = picture.GetBrowser(1159).GetContent();
            picture.GetButton(IDOK).UserClick();
        });
        EXPECT_TRUE(dlg.GetButton(IDC_EXPECTED_PICTURE).UserClick());
        const std::string strBase = PicturePage::ImageBaseUrl(m_dir.Path());
        EXPECT_EQ(strShown, PicturePage::PageHtml(strBase, {"Rust 2.GIF", "sub/ok.GIF"}));
        EXPECT_EQ(ReadFile(m_dir.Path() / PicturePage::kPageName), strShown);
    });
}
