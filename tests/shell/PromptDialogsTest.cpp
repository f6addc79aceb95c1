/*
 * Checks the list, date and text prompts that CDialogPromptPort shows, with a scripted backend
 * answering as the user. A test registers a script under the dialog's id, then asks the port with
 * a request built by the fixture; the script runs during that call, which returns the answer as a
 * string. Closing a prompt without OK yields an empty string. The clock is fixed, so the accepted
 * date range does not move with the day the tests run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "engine/Clock.h"
#include "engine/PromptLogic.h"
#include "engine/PromptPort.h"
#include "kb/Property.h"
#include "platform/Dialog.h"
#include "platform/script/ScriptBackend.h"
#include "common/DatePromptDlg.h"
#include "common/DialogPromptPort.h"

namespace {

constexpr int IDD_LIST = 152;
constexpr int IDD_DATE = 153;
constexpr int IDD_TEXT = 154;
constexpr int IDC_PROMPT = 1099;

class PromptDialogsTest : public ::testing::Test {
  protected:
    // The request only points at the fixture's property and clock, so it must not outlive the
    // test. Leaving out listValues gives a list prompt with nothing to choose.
    CPromptRequest Request(PromptKind nKind, std::vector<std::string> listValues = {}) {
        CPromptRequest request;
        request.nKind = nKind;
        request.pProperty = &m_property;
        request.strConcept = "plant";
        request.strProperty = "age";
        request.strPrompt = Ar("ما عمر النبات؟");
        request.listValues = std::move(listValues);
        request.pClock = &m_clock;
        return request;
    }

    CScriptBackend m_backend;
    CBackendScope m_scope{m_backend};
    CProperty m_property;
    // Mid-morning, so that "today" and "tomorrow" are fractions of a day away.
    CFixedClock m_clock{CDateTime{2026, 12, 18, 10, 30, 0}};
    CDialogPromptPort m_port;
};

TEST_F(PromptDialogsTest, ListShowsSortedValuesAndNeedsASelection) {
    m_backend.Expect(IDD_LIST, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(IDC_PROMPT), Ar("ما عمر النبات؟"));
        EXPECT_TRUE(dlg.GetEdit(IDC_PROMPT).IsReadOnly());
        EXPECT_EQ(dlg.GetFocusID(), 1100) << "the answer has the focus, not the question";
        CListBox& list = dlg.GetListBox(1100);
        // The values are handed over in another order, so index 1 tells the two apart: it is
        // "ثمار" in the sorted list but "أوراق" in the request. The answer below therefore shows
        // that the selection follows the sorted list.
        EXPECT_EQ(list.GetItems(), (std::vector<std::string>{Ar("أوراق"), Ar("ثمار"), Ar("جذور")}));
        // OK with nothing selected: the prompt stays open and says nothing.
        ASSERT_TRUE(dlg.GetButton(IDOK).UserClick());
        EXPECT_FALSE(dlg.IsEnded());
        ASSERT_TRUE(list.UserSelect(1));
        dlg.UserPressEnter();
        EXPECT_TRUE(dlg.IsEnded());
    });
    EXPECT_EQ(m_port.AskList(Request(PromptKind::List, {Ar("جذور"), Ar("أوراق"), Ar("ثمار")})),
              Ar("ثمار"));
    EXPECT_TRUE(m_backend.GetMessages().empty());
}

TEST_F(PromptDialogsTest, EveryPromptClosedWithoutOkAnswersNothing) {
    for (int nID : {IDD_LIST, IDD_DATE, IDD_TEXT}) {
        m_backend.Expect(nID, [](CDialog& dlg) { ASSERT_TRUE(dlg.UserPressEscape()); });
    }
    EXPECT_EQ(m_port.AskList(Request(PromptKind::List, {"a", "b"})), "");
    EXPECT_EQ(m_port.AskDate(Request(PromptKind::Date)), "");
    EXPECT_EQ(m_port.AskText(Request(PromptKind::Text)), "");
    EXPECT_EQ(m_backend.GetOpened(), (std::vector<int>{IDD_LIST, IDD_DATE, IDD_TEXT}));
}

TEST_F(PromptDialogsTest, ListWithoutValuesCanOnlyBeCancelled) {
    m_backend.Expect(IDD_LIST, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetListBox(1100).GetCount(), 0);
        // With no items there is nothing to select, so Enter is refused and the script has to
        // leave with Escape.
        dlg.UserPressEnter();
        EXPECT_FALSE(dlg.IsEnded());
        dlg.UserPressEscape();
    });
    EXPECT_EQ(m_port.AskList(Request(PromptKind::List)), "");
}

TEST_F(PromptDialogsTest, DateRefusesWithItsMessagesAndStaysOpen) {
    // The limits go by whole days, not by hours. From 10:30 on the 18th, midnight of 21/7 is 150
    // days and 10.5 hours back and still accepted, while 20/7 is refused. Midnight of the 19th is
    // 13.5 hours ahead and accepted, the 20th is not.
    const struct {
        const char* pszTyped;
        const std::string* pMessage;  // null: accepted
        const char* pszValue;
    } cases[] = {
        {"18/12/2026", nullptr, "#18/12/2026#"},       // today
        {"19/12/2026", nullptr, "#19/12/2026#"},       // tomorrow
        {"21/7/2026", nullptr, "#21/7/2026#"},         // 150 days back
        {"20/12/2026", &DateRangeMessage(), nullptr},  // the day after tomorrow
        {"20/7/2026", &DateRangeMessage(), nullptr},   // 151 days back
        {"2026-12-18x", &DateFormatMessage(), nullptr}, {"", &DateFormatMessage(), nullptr},
        {"31/2/2026", &DateFormatMessage(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        // The backend keeps messages across dialogs; clearing them makes the count of one below
        // belong to this case alone.
        m_backend.ClearMessages();
        m_backend.Expect(IDD_DATE, [&](CDialog& dlg) {
            EXPECT_EQ(dlg.GetDlgItemText(IDC_PROMPT), Ar("ما عمر النبات؟"));
            EXPECT_EQ(dlg.GetDlgItemText(1161), "");
            EXPECT_EQ(dlg.GetFocusID(), 1161);
            ASSERT_TRUE(dlg.GetEdit(1161).UserType(c.pszTyped));
            ASSERT_TRUE(dlg.GetButton(IDOK).UserClick());
            EXPECT_EQ(dlg.IsEnded(), c.pMessage == nullptr);
            // A refused date leaves the prompt open. Escape then ends it, which is why the answer
            // in these cases is empty.
            if (!dlg.IsEnded()) {
                dlg.UserPressEscape();
            }
        });
        const std::string strAnswer = m_port.AskDate(Request(PromptKind::Date));
        if (c.pMessage == nullptr) {
            EXPECT_EQ(strAnswer, c.pszValue);
            EXPECT_TRUE(m_backend.GetMessages().empty());
        } else {
            EXPECT_EQ(strAnswer, "");
            // Stops the test here if no message was recorded, before element 0 is read.
            ASSERT_EQ(m_backend.GetMessages().size(), 1u);
            EXPECT_EQ(m_backend.GetMessages()[0].strText, *c.pMessage);
            EXPECT_EQ(m_backend.GetMessages()[0].strCaption, "Talvik of Fulbex");
        }
    }
}

TEST_F(PromptDialogsTest, DatePickerIsHiddenAndSetToNow) {
    // Built directly instead of through the port, because the port returns only the answer and
    // this test reads the dialog's members. The clock and the prompt text have to be in place
    // before DoModal.
    CDatePromptDlg dlg(m_clock);
    dlg.m_strPrompt = "?";
    m_backend.Expect(IDD_DATE, [](CDialog& d) {
        EXPECT_FALSE(d.GetDateTime(1101).IsWindowVisible());
        d.GetEdit(1161).UserType("1/12/2026");
        d.UserPressEnter();
    });
    dlg.DoModal();
    // The picker keeps the clock's 18th at 10 o'clock although the 1st was typed, so typing does
    // not feed back into it.
    EXPECT_EQ(dlg.m_timePicker.GetTime().nYear, 2026);
    EXPECT_EQ(dlg.m_timePicker.GetTime().nMonth, 12);
    EXPECT_EQ(dlg.m_timePicker.GetTime().nDay, 18);
    EXPECT_EQ(dlg.m_timePicker.GetTime().nHour, 10);
    // The text stays as typed, the value is the same date between "#" signs, and the date holds
    // its three numbers.
    EXPECT_EQ(dlg.m_strText, "1/12/2026");
    EXPECT_EQ(dlg.m_strValue, "#1/12/2026#");
    EXPECT_EQ(dlg.m_date.nDay, 1);
    EXPECT_EQ(dlg.m_date.nMonth, 12);
    EXPECT_EQ(dlg.m_date.nYear, 2026);
}

TEST_F(PromptDialogsTest, TextHandsBackWhatWasTypedEvenEmpty) {
    // Text is not checked in any way, so "abc" passes like "12.5". An empty answer after OK equals
    // that of a closed prompt; only the dialog's result, IDOK, tells them apart.
    for (const char* pszTyped : {"12.5", "", "abc"}) {
        SCOPED_TRACE(pszTyped);
        m_backend.Expect(IDD_TEXT, [&](CDialog& dlg) {
            EXPECT_EQ(dlg.GetDlgItemText(IDC_PROMPT), Ar("ما عمر النبات؟"));
            EXPECT_EQ(dlg.GetDlgItemText(1102), "");
            EXPECT_EQ(dlg.GetFocusID(), 1102);
            dlg.GetEdit(1102).UserType(pszTyped);
            dlg.UserPressEnter();
            EXPECT_TRUE(dlg.IsEnded());
            EXPECT_EQ(dlg.GetResult(), IDOK);
        });
        EXPECT_EQ(m_port.AskText(Request(PromptKind::Text)), pszTyped);
    }
}

}  // namespace
