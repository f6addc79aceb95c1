// The treatment system over the sample knowledge base, as a grower goes
// through it: every bean disease chosen, a material picked for each that has
// alternatives, and a programme whose every line has something to say.
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterView.h"
#include "kb/ZenkorDoc.h"
#include "platform/Dialog.h"
#include "platform/script/ScriptBackend.h"
#include "treatment/DiseaseSelectDlg.h"

namespace {

// Scripts are registered by dialog number before DoModal runs, in another order than the screens
// open, and play the grower at each one. An ASSERT inside a script returns from that lambda only;
// it does not end the test itself.
TEST(SampleTreatment, AllDiseasesToAProgrammeWithTextsForEveryLine) {
    CScriptBackend backend;
    CBackendScope scope(backend);
    CZenkorDoc doc;
    CInterpreterView view;
    doc.AddView(&view);
    ASSERT_TRUE(doc.OnOpenDocument(FULBEX_RUN_DIR "/Fulbex.KB")) << doc.GetOpenMessage();

    // Captured by reference: script 161 counts, script 160 takes the count as a lower bound, and
    // the end of the test reads it.
    int nChoices = 0;
    backend.Expect(161, [&](CDialog& dlg) {
        CListBox& waiting = dlg.GetListBox(1111);
        CListBox& alternatives = dlg.GetListBox(1112);
        // Each choice takes at least one disease off the list.
        for (int nLeft = waiting.GetCount(); nLeft > 0; nLeft = waiting.GetCount()) {
            ASSERT_TRUE(waiting.UserSelect(0));
            ASSERT_GT(alternatives.GetCount(), 1) << waiting.GetText(0);
            ASSERT_TRUE(alternatives.UserSelect(0));
            ASSERT_TRUE(dlg.GetButton(2).UserClick());
            // The loop ends only on an empty list, so a choice that left the count unchanged would
            // repeat forever; this check leaves the script instead.
            ASSERT_LT(waiting.GetCount(), nLeft) << "a choice that treats nothing";
            ++nChoices;
        }
        dlg.GetButton(1).UserClick();
    });
    backend.Expect(160, [&](CDialog& dlg) {
        CListBox& materials = dlg.GetListBox(1107);
        CListBox& treated = dlg.GetListBox(1109);
        // A bound and not an equality, since the programme may also list materials that needed no
        // choice.
        ASSERT_GE(materials.GetCount(), nChoices);
        for (int n = 0; n < materials.GetCount(); ++n) {
            SCOPED_TRACE(materials.GetText(n));
            ASSERT_TRUE(materials.UserSelect(n));
            EXPECT_FALSE(dlg.GetDlgItemText(1110).empty());
            EXPECT_FALSE(dlg.GetDlgItemText(1111).empty());
            EXPECT_GT(treated.GetCount(), 0);
        }
        CListBox& advice = dlg.GetListBox(1108);
        ASSERT_GT(advice.GetCount(), 0);
        for (int n = 0; n < advice.GetCount(); ++n) {
            SCOPED_TRACE(advice.GetText(n));
            ASSERT_TRUE(advice.UserSelect(n));
            EXPECT_GT(treated.GetCount(), 0);
        }
        dlg.UserPressEscape();
    });
    backend.Expect(172, [](CDialog& dlg) {
        // Button 1128 is disabled in the template, so 1129 has to be clicked first.
        ASSERT_TRUE(dlg.GetButton(1129).UserClick());
        ASSERT_TRUE(dlg.GetButton(1128).UserClick());
        dlg.UserPressEscape();
    });
    CDiseaseSelectDlg dlg;
    dlg.m_pDoc = &doc;
    dlg.DoModal();
    // With no choice made, the loop in script 161 would have checked nothing and still passed.
    EXPECT_GT(nChoices, 0);
    EXPECT_EQ(backend.GetOpened(), (std::vector<int>{172, 161, 160}));
    EXPECT_EQ(backend.PendingCount(), 0);
}

}  // namespace
