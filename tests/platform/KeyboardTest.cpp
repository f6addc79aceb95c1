// Keys on controls, the order Tab follows, leaving a dialog, typed digits,
// the default answers of message boxes and the names a screen reader speaks.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestDialogs.h"
#include "platform/AccessibleName.h"
#include "platform/Backend.h"
#include "platform/Keys.h"
#include "platform/script/SessionBackend.h"

namespace {

// Laid out as a screen: a list at the top right, one at the top left, a
// third below the first, buttons along the bottom right to left. Template
// order is deliberately not reading order.
const char kLayout[] = R"(dialog 700
size 200 120
caption "شاشة"
control button 1 10 100 40 12 "left"
control group -1 100 2 90 50 "العناصر"
control listbox 12 10 10 80 40 sort
control listbox 11 105 10 80 40
control static -1 105 54 80 8 "الظواهر"
control listbox 13 105 64 80 30
control button 2 150 100 40 12 "right"
control button 3 80 100 40 12 "middle" disabled
)";

class CKeysDlg : public CDialog {
  public:
    explicit CKeysDlg(const CDialogTemplate& tmpl, bool bDblClk) : CDialog(tmpl) {
        OnSelChange(11, [this] { listEvents.push_back("sel"); });
        if (bDblClk) {
            OnDblClk(11, [this] { listEvents.push_back("dbl"); });
        }
        OnClicked(2, [this] { listEvents.push_back("right"); });
    }
    bool OnInitDialog() override {
        for (const char* psz : {"a", "b", "c", "d"}) {
            GetListBox(11).AddString(psz);
        }
        return true;
    }
    bool QueryCancel() override {
        ++nAsked;
        return bMayCancel;
    }
    std::vector<std::string> listEvents;
    int nAsked = 0;
    bool bMayCancel = true;
};

using KeyboardTest = ScriptTest;

}  // namespace

TEST(KeyNames, EveryNameComesBackAndOthersAreRefused) {
    for (EKey nKey : {EKey::Enter, EKey::Space, EKey::Up, EKey::Down, EKey::Home, EKey::End,
                      EKey::PageUp, EKey::PageDown, EKey::Tab, EKey::BackTab, EKey::Escape}) {
        EXPECT_EQ(KeyFromName(KeyName(nKey)), nKey) << KeyName(nKey);
    }
    for (const char* psz : {"", "enter", "Return", "Shift+Enter", "Tab "}) {
        EXPECT_FALSE(KeyFromName(psz).has_value()) << psz;
    }
}

// Enter and Space do the list's double-click where it has one, else its
// click; arrows move the selection within the list; nothing ends the dialog.
TEST_F(KeyboardTest, KeysOnAListNeverEndTheDialog) {
    struct Case {
        const char* pszName;
        bool bDblClk;
        int nStart;  // selection before the keys (-1 none)
        std::vector<EKey> listKeys;
        int nSelected;
        std::vector<std::string> listEvents;
    } cases[] = {
        {"Enter with a double-click", true, 1, {EKey::Enter}, 1, {"dbl"}},
        {"Space with a double-click", true, 1, {EKey::Space}, 1, {"dbl"}},
        {"Enter without one is a click", false, 1, {EKey::Enter}, 1, {"sel"}},
        {"Enter with nothing selected", true, -1, {EKey::Enter, EKey::Space}, -1, {}},
        {"Down from nothing selects the first", false, -1, {EKey::Down}, 0, {"sel"}},
        {"Up stops at the top", false, 0, {EKey::Up}, 0, {}},
        {"End then Down stays at the end", false, 0, {EKey::End, EKey::Down}, 3, {"sel"}},
        {"PageDown is clamped", false, 2, {EKey::PageDown}, 3, {"sel"}},
        {"Home", false, 3, {EKey::Home}, 0, {"sel"}},
    };
    for (const Case& c : cases) {
        CKeysDlg dlg(Template(kLayout), c.bDblClk);
        backend.Expect(700, [&](CDialog& d) {
            d.GetListBox(11).SetCurSel(c.nStart);
            for (EKey nKey : c.listKeys) {
                EXPECT_TRUE(d.UserPressKey(11, nKey)) << c.pszName;
            }
            EXPECT_FALSE(d.IsEnded()) << c.pszName;
            EXPECT_TRUE(d.UserPressEnter());  // the dialog's Enter on the focused list
            EXPECT_FALSE(d.IsEnded()) << c.pszName;
            EXPECT_EQ(d.GetListBox(11).GetCurSel(), c.nSelected) << c.pszName;
            d.EndDialog(IDOK);
        });
        dlg.DoModal();
        std::vector<std::string> listWanted = c.listEvents;
        if (c.nSelected >= 0) {
            listWanted.push_back(c.bDblClk ? "dbl" : "sel");  // the last UserPressEnter
        }
        EXPECT_EQ(dlg.listEvents, listWanted) << c.pszName;
    }
}

TEST_F(KeyboardTest, TabFollowsReadingOrderOrTheTemplatesOrder) {
    struct Case {
        const char* pszName;
        std::string strTabOrder;
        std::vector<int> listOrder;
        int nFirst;
    } cases[] = {
        // Lines from the top, right to left; the disabled button is in the
        // order but Tab passes it by.
        {"reading order", "", {11, 12, 13, 2, 3, 1}, 11},
        {"taborder, the rest after it", "taborder 11 13 12\n", {11, 13, 12, 2, 3, 1}, 11},
        {"taborder starting with a button", "taborder 2 13\n", {2, 13, 11, 12, 3, 1}, 13},
    };
    for (const Case& c : cases) {
        CKeysDlg dlg(Template(std::string(kLayout) + c.strTabOrder), false);
        EXPECT_EQ(dlg.GetTabOrder(), c.listOrder) << c.pszName;
        backend.Expect(700, [&](CDialog& d) {
            EXPECT_EQ(d.GetFocusID(), c.nFirst) << c.pszName << ": the first list";
            // Forward once round, skipping the disabled button, then back.
            std::vector<int> listVisited;
            int nFocus = c.listOrder[0];
            d.UserFocus(nFocus);
            for (std::size_t n = 0; n < c.listOrder.size(); ++n) {
                EXPECT_TRUE(d.UserPressKey(d.GetFocusID(), EKey::Tab));
                listVisited.push_back(d.GetFocusID());
            }
            std::vector<int> listWanted;
            for (std::size_t n = 1; n <= c.listOrder.size(); ++n) {
                int nID = c.listOrder[n % c.listOrder.size()];
                if (nID == 3) {
                    continue;
                }
                listWanted.push_back(nID);
            }
            listWanted.push_back(listWanted.front());
            listVisited.resize(listWanted.size());
            EXPECT_EQ(listVisited, listWanted) << c.pszName;
            d.UserFocus(nFocus);
            EXPECT_TRUE(d.UserPressKey(nFocus, EKey::BackTab));
            EXPECT_EQ(d.GetFocusID(), 1) << c.pszName << ": Shift+Tab wraps to the last";
            d.EndDialog(IDOK);
        });
        dlg.DoModal();
    }
    EXPECT_FALSE(ParseDialogTemplate(std::string(kLayout) + "taborder 11 99\n").bOk);
    EXPECT_FALSE(ParseDialogTemplate(std::string(kLayout) + "taborder\n").bOk);
}

TEST_F(KeyboardTest, AFocusedControlThatIsDisabledHandsTheFocusOn) {
    CKeysDlg dlg(Template(kLayout), false);
    backend.Expect(700, [&](CDialog& d) {
        ASSERT_TRUE(d.UserPressKey(2, EKey::Space));
        EXPECT_EQ(d.GetFocusID(), 2);
        d.GetButton(2).EnableWindow(false);
        EXPECT_EQ(d.GetFocusID(), 1) << "the next in tab order that can take it";
        d.GetListBox(13).ShowWindow(false);
        EXPECT_EQ(d.GetFocusID(), 1) << "a control without the focus changes nothing";
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.listEvents, std::vector<std::string>{"right"}) << "Space clicks a button";
}

// Escape and the close box ask the screen first; a session's end of input
// cancels without asking.
TEST_F(KeyboardTest, LeavingAsksTheScreenUnlessTheSessionEnds) {
    CKeysDlg dlg(Template(kLayout), false);
    backend.Expect(700, [&](CDialog& d) {
        dlg.bMayCancel = false;
        EXPECT_TRUE(d.UserPressKey(13, EKey::Escape));
        EXPECT_TRUE(d.UserClose());
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(dlg.nAsked, 2);
        d.EndAsCancelled();
        EXPECT_TRUE(d.IsEnded());
        EXPECT_EQ(dlg.nAsked, 2);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(KeyboardTest, MessageBoxesAnswerWithTheirDefaultOrWhatTheTestQueued) {
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    backend.AnswerMessageBox(IDYES);
    EXPECT_EQ(ShowMessageBox("?", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(ShowMessageBox("?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessageBox("!"), IDOK);
    EXPECT_EQ(backend.GetMessages().size(), 3u);
}

TEST(TypedDigits, EveryScriptsDigitsAreDigits) {
    struct Case {
        const char* pszTyped;
        const char* pszWanted;
    } cases[] = {
        {"١٥/١١/٢٠٢٦", "15/11/2026"},   // Arabic-Indic
        {"۱۵/۱۱/۲۰۲۶", "15/11/2026"},   // Eastern Arabic-Indic
        {"٠١٢٣٤٥٦٧٨٩", "0123456789"},
        {"۰۱۲۳۴۵۶۷۸۹", "0123456789"},
        {"12 ٣ ب", "12 3 ب"},           // mixed, letters untouched
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldTypedDigits(c.pszTyped), c.pszWanted) << c.pszTyped;
        EXPECT_EQ(PlatformFromTyped(c.pszTyped), PlatformFromUtf8(c.pszWanted)) << c.pszTyped;
    }
    // The letters around the digit block stay what they are: ٪ (U+066A) and
    // ۺ (U+06FA), and a lone lead byte at the end.
    EXPECT_EQ(FoldTypedDigits("٪ۺ"), "٪ۺ");
    EXPECT_EQ(FoldTypedDigits("1\xD9"), "1\xD9");
    EXPECT_FALSE(PlatformFromTyped("١ж").has_value()) << "a letter the code page lacks";
}

TEST(AccessibleNames, ButtonsTheirCaptionListsTheirGroupOrLabel) {
    CKeysDlg dlg(Template(kLayout), false);
    EXPECT_EQ(AccessibleName(dlg, dlg.GetDlgItem(2)), "right");
    EXPECT_EQ(AccessibleName(dlg, dlg.GetDlgItem(11)), A("العناصر")) << "its group box";
    EXPECT_EQ(AccessibleName(dlg, dlg.GetDlgItem(13)), A("الظواهر")) << "the label above it";
    EXPECT_EQ(AccessibleName(dlg, dlg.GetDlgItem(12)), A("شاشة")) << "else the dialog's caption";

    // A prompt: the read-only question names the edit below it.
    CDialog prompt(Template(R"(dialog 701
size 100 60
control edit 1099 5 5 90 12 readonly
control edit 1102 5 20 90 12
control button 1 5 40 90 12 "موافق"
)"));
    prompt.SetDlgItemText(1099, A("كم عمر النبات؟"));
    EXPECT_EQ(AccessibleName(prompt, prompt.GetDlgItem(1102)), A("كم عمر النبات؟"));
    EXPECT_EQ(AccessibleName(prompt, prompt.GetDlgItem(1099)), A("كم عمر النبات؟"));
}
