// Both entrances to treatment, the diagnosis's treatment table and the disease
// selection screen, reset an earlier run's conclusions each its own way: for
// the same confirmed diseases they must still give the same programme, run
// after run in one working memory, over the sample knowledge base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "engine/SystemNames.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"
#include "platform/Dialog.h"
#include "platform/script/ScriptBackend.h"
#include "treatment/OpenTreatmentScreens.h"
#include "treatment/TreatmentPreparation.h"
#include "treatment/TreatmentSlots.h"

namespace {

// What the programme screen shows: each material with its texts and treated
// pests, then the advice.
using Programme = std::vector<std::string>;

// Takes the disease names from the keys of the confirmed property's allowed values. If the concept
// or the property is missing the list stays empty, which the caller's minimum size check catches.
std::vector<std::string> AllDiseases(const CZenkorDoc& doc) {
    CConcept* pConcept = nullptr;
    CProperty* pProperty = nullptr;
    std::vector<std::string> list;
    if (doc.m_mapConcepts.Lookup(kConfirmedSlot.strConcept, pConcept) &&
        pConcept->m_mapProperties.Lookup(kConfirmedSlot.strProperty, pProperty))
        for (const auto& [strKey, strText] : pProperty->m_mapAllowedValues) list.push_back(strKey);
    return list;
}

std::vector<std::string> Items(CListBox& list) {
    std::vector<std::string> items;
    for (int n = 0; n < list.GetCount(); ++n) items.push_back(list.GetText(n));
    return items;
}

Programme RunEntrance(CScriptBackend& backend, CZenkorDoc& doc, ETreatmentReset reset,
                      const std::vector<std::string>& listDiseases) {
    // Clears only the confirmed diseases. Everything else an earlier run concluded is left for
    // PrepareTreatment, whose two ways of resetting are being compared.
    RemoveValues(doc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty);
    for (const std::string& strDisease : listDiseases)
        AssignValue(doc, kConfirmedSlot.strConcept, kConfirmedSlot.strProperty, strDisease);
    PrepareTreatment(doc, reset);

    bool bChoice = false;
    // Predicts whether the alternatives screen will open, because its script must be queued
    // beforehand. This has to follow PrepareTreatment, which settles the materials. Slots of sizes
    // 1, 0 and 2 give true; 1 and 1 give false.
    for (const std::string& strDisease : listDiseases)
        if (const CValueList* pSlot = FindCaptionSlot(doc, strDisease, kTreatedBy))
            bChoice = bChoice || pSlot->GetSize() > 1;
    if (bChoice) {
        backend.Expect(161, [](CDialog& dlg) {
            CListBox& waiting = dlg.GetListBox(1111);
            // Takes the first disease and its first material until none waits, so equal lists lead
            // to equal choices. One material may remove several diseases, hence the fresh count
            // each round, and the ASSERT_LT ends the loop if a choice removes none.
            for (int nLeft = waiting.GetCount(); nLeft > 0; nLeft = waiting.GetCount()) {
                ASSERT_TRUE(waiting.UserSelect(0));
                ASSERT_TRUE(dlg.GetListBox(1112).UserSelect(0));
                ASSERT_TRUE(dlg.GetButton(2).UserClick());
                ASSERT_LT(waiting.GetCount(), nLeft);
            }
            dlg.GetButton(1).UserClick();
        });
    }
    Programme programme;
    backend.Expect(160, [&](CDialog& dlg) {
        CListBox& materials = dlg.GetListBox(1107);
        for (int n = 0; n < materials.GetCount(); ++n) {
            // The texts and pests read below belong to the selected material, so the selection
            // must come first. Control IDs count per dialog: 1111 was the waiting list in dialog
            // 161 and is a text here.
            EXPECT_TRUE(materials.UserSelect(n));
            programme.push_back(materials.GetText(n));
            programme.push_back(dlg.GetDlgItemText(1110));
            programme.push_back(dlg.GetDlgItemText(1111));
            for (const std::string& strPest : Items(dlg.GetListBox(1109)))
                programme.push_back("  " + strPest);
        }
        for (const std::string& strAdvice : Items(dlg.GetListBox(1108)))
            programme.push_back("advice " + strAdvice);
        dlg.UserPressEscape();
    });
    OpenTreatmentScreens(doc);
    // Fails if a queued screen never opened, for instance when a choice was predicted but not
    // asked for.
    EXPECT_EQ(backend.PendingCount(), 0);
    return programme;
}

TEST(TreatmentEntrances, SameDiseasesGiveTheSameProgrammeRunAfterRun) {
    std::vector<Programme> programmes[2];
    const ETreatmentReset resets[] = {ETreatmentReset::RemoveKnownSlots,
                                      ETreatmentReset::EmptyMatchingSlots};
    for (int nEntrance = 0; nEntrance < 2; ++nEntrance) {
        // Each entrance gets its own backend and document, but its four runs share one working
        // memory, so leftovers from one run can show in the next.
        CScriptBackend backend;
        CBackendScope scope(backend);
        CZenkorDoc doc;
        CInterpreterView view;
        doc.AddView(&view);
        ASSERT_TRUE(doc.OnOpenDocument(FULBEX_RUN_DIR "/Fulbex.KB")) << doc.GetOpenMessage();
        doc.NewWorkingMemory();
        const std::vector<std::string> all = AllDiseases(doc);
        // Three diseases are the least for which the first two and the last one form separate
        // sets, so the third run shares no disease with the second.
        ASSERT_GE(all.size(), 3u);
        // All, then fewer: what the earlier run concluded must not reach the later one.
        for (const std::vector<std::string>& listDiseases :
             {all, std::vector<std::string>(all.begin(), all.begin() + 2),
              std::vector<std::string>{all.back()}, all}) {
            programmes[nEntrance].push_back(
                RunEntrance(backend, doc, resets[nEntrance], listDiseases));
        }
    }
    ASSERT_EQ(programmes[0].size(), programmes[1].size());
    for (std::size_t n = 0; n < programmes[0].size(); ++n) {
        SCOPED_TRACE("run " + std::to_string(n + 1));
        // Two empty programmes would compare equal and prove nothing.
        EXPECT_FALSE(programmes[0][n].empty());
        EXPECT_EQ(programmes[0][n], programmes[1][n]);
    }
    // The first and fourth runs confirm the same diseases. Checking one entrance is enough, since
    // the loop has already compared the two run by run.
    EXPECT_EQ(programmes[0].front(), programmes[0].back()) << "the same diseases again";
}

}  // namespace
