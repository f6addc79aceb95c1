// The prompt dialogs inside a real inference: the engine asks through the view's
// prompt port, the dialog's answer lands in working memory and in the condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KbFixture.h"
#include "ShellTestSupport.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/Dialog.h"
#include "platform/script/ScriptBackend.h"
#include "shell/ZenkorView.h"

namespace {

class InferencePromptsTest : public ::testing::Test {
  protected:
    // Builds a knowledge base whose three rules each test a property of a different type that has
    // a prompt: integer, nominal and date. The note property has no prompt and only receives what
    // the rules write. The view is attached before any inference runs, because the engine asks its
    // questions through it.
    InferencePromptsTest() {
        CConcept& plant = m_kb.Concept("plant", Ar("النبات"));
        m_kb.Property(plant, "age", "integer").m_strPrompt = Ar("كم عمر النبات بالأيام؟");
        m_kb.Property(plant, "stage", "nominal", {Ar("إنبات"), Ar("تزهير"), Ar("إثمار")})
            .m_strPrompt = Ar("ما مرحلة النمو؟");
        m_kb.Property(plant, "sown", "date").m_strPrompt = Ar("ما تاريخ الزراعة؟");
        m_kb.Property(plant, "note", "string");
        CCluster& cluster = m_kb.Cluster("age");
        m_kb.Rule(cluster, "old", "@plant.age>10", "@plant.note=\"old\";");
        m_kb.Rule(cluster, "flowering", "@plant.stage==\"" + Ar("تزهير") + "\"",
                  "@plant.note=\"flowering\";");
        // Comparing the property with itself holds for whatever date is given, so this rule exists
        // to make the engine ask. It reads the value twice, yet only one date prompt is expected.
        m_kb.Rule(cluster, "sown", "@plant.sown==@plant.sown", "");
        m_kb.Inference("CalculateAge", {"age"});
        m_pDoc = m_kb.Load();
        m_pDoc->AddView(&m_view);
        m_view.SetClock(&m_clock);
        m_pDoc->NewWorkingMemory();
    }

    // A marker instead of an empty string, so a slot that was never written differs from one
    // holding an empty value.
    std::string Slot(const char* pszKey) {
        const CValueList* pSlot = FindSlot(*m_pDoc, pszKey);
        return pSlot == nullptr ? "<absent>" : FirstValue(*pSlot);
    }

    CScriptBackend m_backend;
    CBackendScope m_scope{m_backend};
    Fixture::CKbBuilder m_kb;
    std::unique_ptr<CZenkorDoc> m_pDoc;
    CZenkorView m_view;
    // Fixed, so that the date prompt does not depend on the day the tests run.
    CFixedClock m_clock{CDateTime{2026, 12, 18, 9, 0, 0}};
};

TEST_F(InferencePromptsTest, EachPromptAsksOnceAndItsAnswerIsKept) {
    // Dialog 154 asks for the integer, 152 for the nominal value and 153 for the date. Each
    // handler plays the user while the inference waits inside the modal run.
    m_backend.Expect(154, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1099), Ar("كم عمر النبات بالأيام؟"));
        dlg.GetEdit(1102).UserType("30");
        dlg.UserPressEnter();
    });
    m_backend.Expect(152, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1099), Ar("ما مرحلة النمو؟"));
        CListBox& list = dlg.GetListBox(1100);
        ASSERT_EQ(list.GetCount(), 3);
        // Chosen by its text, not by position; -1 makes the search cover the list from its first
        // entry.
        dlg.GetListBox(1100).UserSelect(list.FindStringExact(-1, Ar("تزهير")));
        dlg.UserPressEnter();
    });
    m_backend.Expect(153, [](CDialog& dlg) {
        dlg.GetEdit(1161).UserType("1/12/2026");
        dlg.UserPressEnter();
    });
    RunInference(*m_pDoc, "CalculateAge");
    // One prompt per question, in the order the rule map fires the rules.
    std::vector<int> listOpened = m_backend.GetOpened();
    // Sorted before comparing, so this checks which dialogs opened and how often, but not their
    // order.
    std::sort(listOpened.begin(), listOpened.end());
    EXPECT_EQ(listOpened, (std::vector<int>{152, 153, 154}));
    EXPECT_EQ(Slot("plant-age"), "30");
    EXPECT_EQ(Slot("plant-stage"), Ar("تزهير"));
    EXPECT_EQ(Slot("plant-sown"), "#1/12/2026#");
    // Both writing rules hold, as 30 is above 10 and the stage matches, so the slot must show the
    // flowering rule's value and not "old".
    EXPECT_EQ(Slot("plant-note"), "flowering");

    // Answered once: a second run asks nothing (an unexpected dialog would fail here).
    RunInference(*m_pDoc, "CalculateAge");
    EXPECT_EQ(m_backend.GetOpened().size(), 3u);
}

TEST_F(InferencePromptsTest, CancelledPromptsWriteNothingAndAskAgain) {
    for (int nID : {154, 152, 153}) {
        m_backend.Expect(nID, [](CDialog& dlg) { dlg.UserPressEscape(); });
    }
    RunInference(*m_pDoc, "CalculateAge");
    EXPECT_EQ(Slot("plant-age"), "<absent>");
    EXPECT_EQ(Slot("plant-stage"), "<absent>");
    EXPECT_EQ(Slot("plant-sown"), "<absent>");
    // Without an answer no condition holds, so neither of the rules that write the note has fired.
    EXPECT_EQ(Slot("plant-note"), "<absent>");

    // The first three expectations are used up. Since a cancel stores nothing, the second run must
    // ask all three questions again and needs its own set.
    for (int nID : {154, 152, 153}) {
        m_backend.Expect(nID, [](CDialog& dlg) { dlg.UserPressEscape(); });
    }
    RunInference(*m_pDoc, "CalculateAge");
    // This fixture has no check at teardown, so without this line a prompt that was not asked
    // again would go unnoticed.
    EXPECT_EQ(m_backend.PendingCount(), 0);
}

}  // namespace
