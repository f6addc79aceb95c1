// Repeated runs of an inference as the diagnosis screen makes them: the
// conclusions removed, the explanation recorder watching, the run again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/ConclusionRecorder.h"
#include "engine/Engine.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/WorkingMemory.h"

namespace {

class CRepeatedRunTest : public CEngineTest {
  protected:
    CRepeatedRunTest() {
        CCluster& cluster = m_kb.Cluster("diagnose");
        m_kb.Rule(cluster, "r1", "@leaf.symptom==\"spots\"", "@disorders.suspected=\"rust\";");
        m_kb.Rule(cluster, "r2", "@leaf.symptom==\"wilt\"", "@disorders.suspected=\"wilt\";");
        // Asks for the stage while it is unknown.
        m_kb.Rule(cluster, "r3", "@plant.stage==\"seedling\"", "@disorders.suspected=\"damping\";");
        // An unknown note is empty text: nobody is asked.
        m_kb.Rule(cluster, "r4", "@plant.note!=\"x\"", "@disorders.suspected=\"noted\";");
        m_kb.Inference("pridect", {"diagnose"});
        m_view.GetIncrementalRuns().SetEnabled(true);
        m_view.GetIncrementalRuns().SetPlainRunFrom(101);
    }

    // The screen's step; the rules the recorder says concluded.
    std::vector<std::string> Predict() {
        RemoveValues(m_doc, "disorders", "suspected");
        m_recorder.Clear();
        {
            CRecordingScope scope(m_doc, m_recorder);
            RunInference(m_doc, "pridect");
        }
        std::vector<std::string> rules;
        for (const CRuleFiring& firing : m_recorder.GetFirings()) rules.push_back(firing.strRule);
        return rules;
    }
    std::size_t Fired() { return m_view.GetIncrementalRuns().GetLastFirings(); }

    CConclusionRecorder m_recorder;
};

TEST_F(CRepeatedRunTest, TheRecorderIsFollowedAndKeepsEveryConclusion) {
    AssignValue(m_doc, "leaf", "symptom", "spots");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r1", "r4"}));
    EXPECT_EQ(Fired(), 4u);

    // Only the asking rule fires again when nothing changed.
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r1", "r4"}));
    EXPECT_EQ(Fired(), 1u);
    EXPECT_EQ(m_listPrompts.size(), 2u);

    AssignValue(m_doc, "leaf", "symptom", "wilt");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r1", "r2", "r4"}));
    EXPECT_EQ(Fired(), 3u);
    EXPECT_EQ(Slot("disorders", "suspected"), (std::vector<std::string>{"rust", "wilt", "noted"}));

    // A run nobody watched, then the recorder again: it cannot know what it
    // missed, so every rule fires for it.
    RemoveValue(m_doc, "leaf", "symptom", "spots");
    RemoveValues(m_doc, "disorders", "suspected");
    RunInference(m_doc, "pridect");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r2", "r4"}));
    EXPECT_EQ(Fired(), 4u);
}

TEST_F(CRepeatedRunTest, ATextChangedAfterARunIsFiredAsItNowReads) {
    // A rule's condition and a property's type changed in memory after a run:
    // the next run must not give back what the record kept.
    AssignValue(m_doc, "leaf", "symptom", "spots");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r1", "r4"}));
    CCluster* pCluster = nullptr;
    ASSERT_TRUE(m_doc.m_mapClusters.Lookup("diagnose", pCluster));
    CRule* pRule = nullptr;
    ASSERT_TRUE(pCluster->m_mapRules.Lookup("r1", pRule));
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetCondition(*pRule, "@leaf.symptom==\"wilt\""); });
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r4"}));
    EXPECT_EQ(Slot("disorders", "suspected"), (std::vector<std::string>{"noted"}));

    CProperty* pSuspected = nullptr;
    CConcept* pDisorders = nullptr;
    ASSERT_TRUE(m_doc.m_mapConcepts.Lookup("disorders", pDisorders));
    ASSERT_TRUE(pDisorders->m_mapProperties.Lookup("suspected", pSuspected));
    AssignValue(m_doc, "leaf", "symptom", "wilt");  // r1 and r2 both conclude
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r1", "r2", "r4"}));
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetPropertyType(*pSuspected, "string"); });
    Predict();
    // One value now: each conclusion replaces the one before.
    EXPECT_EQ(Slot("disorders", "suspected"), (std::vector<std::string>{"noted"}));
}

TEST_F(CRepeatedRunTest, ARuleReplacedInItsClusterIsFiredInsteadOfTheOldOne) {
    // The same number of rules, one of them another object: the record made
    // for the old one no longer serves.
    AssignValue(m_doc, "leaf", "symptom", "spots");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"r1", "r4"}));
    CCluster* pCluster = nullptr;
    ASSERT_TRUE(m_doc.m_mapClusters.Lookup("diagnose", pCluster));
    CRule& other = *m_kb.Make<CRule>();
    other.m_strName = "r1";
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetCondition(other, "@leaf.symptom==\"spots\""); });
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetAction(other, "@disorders.suspected=\"blight\";"); });
    pCluster->m_mapRules.SetAt("r1", &other);
    Predict();
    EXPECT_EQ(Slot("disorders", "suspected"), (std::vector<std::string>{"blight", "noted"}));
}

TEST_F(CRepeatedRunTest, CursorsEndWhereTheFiringsLeftThemAfterTheRecorderLooked) {
    // The translation looks the asked-for note up last, the recorder's walk
    // the spots; the recorder puts the cursors back.
    CCluster* pCluster = nullptr;
    ASSERT_TRUE(m_doc.m_mapClusters.Lookup("diagnose", pCluster));
    m_kb.Rule(*pCluster, "r5", "@plant.note!=\"a\" && @leaf.spots==\"yes\"", "@nowhere.x=\"z\";");
    AssignValue(m_doc, "leaf", "spots", "yes");
    m_view.GetIncrementalRuns().SetEnabled(false);
    Predict();
    const std::string strConcept = m_doc.m_pCurConcept->m_strName;
    const std::string strProperty = m_doc.m_pCurProperty->m_strName;

    m_view.GetIncrementalRuns().SetEnabled(true);
    for (int nRun = 0; nRun < 2; ++nRun) {
        Predict();
        EXPECT_EQ(m_doc.m_pCurConcept->m_strName, strConcept) << "run " << nRun;
        EXPECT_EQ(m_doc.m_pCurProperty->m_strName, strProperty) << "run " << nRun;
    }
}

// Working memory changed between runs by removing slots and setting them
// again, so that a slot leaves its place in the map and later comes back to
// it: the run must compare it with what it held at the last run's start, not
// with what it held when it was last at that place.
class CMovingSlotTest : public CEngineTest {
  protected:
    CMovingSlotTest() {
        CCluster& cluster = m_kb.Cluster("note");
        m_kb.Rule(cluster, "r1", "@leaf.spots==\"yes\"", "@plant.note=\"yes\";");
        m_kb.Rule(cluster, "r2", "@leaf.spots!=\"yes\"", "@plant.note=\"no\";");
        m_kb.Inference("run", {"note"});
        m_view.GetIncrementalRuns().SetEnabled(true);
        m_view.GetIncrementalRuns().SetPlainRunFrom(101);
    }
    std::vector<std::string> Run() {
        RunInference(m_doc, "run");
        return Slot("plant", "note");
    }
};

TEST_F(CMovingSlotTest, ASlotBackAtAnEarlierPlaceIsComparedWithTheLastStart) {
    using Values = std::vector<std::string>;
    AssignValue(m_doc, "leaf", "spots", "yes");
    EXPECT_EQ(Run(), Values{"yes"});
    EXPECT_EQ(Run(), Values{"yes"});

    // The spots leave their place (another slot takes it) and change.
    RemoveValues(m_doc, "leaf", "spots");
    AssignValue(m_doc, "plant", "age", "1");
    AssignValue(m_doc, "leaf", "spots", "no");
    RemoveValues(m_doc, "plant", "age");
    EXPECT_EQ(Run(), Values{"no"});

    // Back at the first place, holding what they held there.
    RemoveValues(m_doc, "leaf", "spots");
    AssignValue(m_doc, "plant", "count", "2");
    AssignValue(m_doc, "leaf", "spots", "yes");
    EXPECT_EQ(Run(), Values{"yes"});
    EXPECT_EQ(Run(), Values{"yes"});
}

// A working memory put in place of the last one, even at the same address and
// with the same slots, is not taken for it: the run looks at every slot.
TEST_F(CMovingSlotTest, AReplacedWorkingMemoryIsLookedAtWhole) {
    using Values = std::vector<std::string>;
    AssignValue(m_doc, "leaf", "spots", "yes");
    EXPECT_EQ(Run(), Values{"yes"});
    for (const char* pszSpots : {"no", "yes", "no"}) {
        const void* pBefore = m_doc.m_pWorkingMemory.get();
        m_doc.m_pWorkingMemory.reset();
        m_doc.m_pWorkingMemory = std::make_unique<CWorkingMemory>();
        // Filled the way a loader does, with nothing told after the slot is in.
        SetSlot("leaf", "spots", {pszSpots});
        EXPECT_EQ(Run(), Values{pszSpots}) << (pBefore == m_doc.m_pWorkingMemory.get());
    }
}

// Two inferences run in turn over one working memory, each reading what the
// other writes: each run's record keeps its own place in the journal.
TEST_F(CMovingSlotTest, InferencesInTurnEachSeeWhatChangedSinceTheirOwnRun) {
    CCluster& cluster = m_kb.Cluster("grade");
    m_kb.Rule(cluster, "g1", "@plant.note==\"yes\"", "@disorders.confirmed=\"bad\";");
    m_kb.Rule(cluster, "g2", "@plant.note!=\"yes\"", "@disorders.confirmed=\"good\";");
    m_kb.Inference("grade", {"grade"});
    using Values = std::vector<std::string>;
    for (const char* pszSpots : {"yes", "no", "no", "yes"}) {
        AssignValue(m_doc, "leaf", "spots", pszSpots);
        Run();
        RemoveValues(m_doc, "disorders", "confirmed");
        RunInference(m_doc, "grade");
        EXPECT_EQ(Slot("disorders", "confirmed"),
                  Values{std::string(pszSpots) == "yes" ? "bad" : "good"})
            << pszSpots;
    }
}

// The conclusions removed before each run and concluded again: the run puts
// the removed list back and mends it, so it must end as a full run leaves it
// whatever happened to the list before its removal.
class CPutBackTest : public CEngineTest {
  protected:
    CPutBackTest() {
        // The first conclusion's rule reads another slot, so that it holds
        // while the others fire again, and the list is put back as they do.
        CCluster& cluster = m_kb.Cluster("diagnose");
        for (const char* pszName : {"a", "b", "c", "d", "e"})
            m_kb.Rule(cluster, std::string("r") + pszName,
                      std::string(*pszName == 'a' ? "@leaf.spots" : "@plant.note") + "!=\"" +
                          pszName + "\"",
                      std::string("@disorders.suspected=\"") + pszName + "\";");
        m_kb.Inference("pridect", {"diagnose"});
        m_view.GetIncrementalRuns().SetEnabled(true);
        m_view.GetIncrementalRuns().SetPlainRunFrom(101);
    }
};

TEST_F(CPutBackTest, TheConclusionsEndAsAFullRunLeavesThem) {
    using Values = std::vector<std::string>;
    struct CStep {
        const char* pszWhat;
        const char* pszNote;
        std::function<void(CZenkorDoc&)> before;  // before the refresh removes the list
        Values after;
    };
    const std::vector<CStep> steps = {
        {"first run", "x", nullptr, {"a", "b", "c", "d", "e"}},
        {"nothing changed", "x", nullptr, {"a", "b", "c", "d", "e"}},
        {"one in the middle withdrawn", "c", nullptr, {"a", "b", "d", "e"}},
        {"and back", "x", nullptr, {"a", "b", "c", "d", "e"}},
        {"the first withdrawn", "a", nullptr, {"b", "c", "d", "e"}},
        {"and back with another in the middle", "c", nullptr, {"a", "b", "d", "e"}},
        {"the last withdrawn", "e", nullptr, {"a", "b", "c", "d"}},
        {"the list edited before its removal", "x",
         [](CZenkorDoc& doc) {
             CWorkingMemory::CSlotEdit edit = doc.m_pWorkingMemory->Edit("disorders-suspected");
             ASSERT_TRUE(edit);
             edit.RemoveAt(1);
             edit.Add("stray");
         },
         {"a", "b", "c", "d", "e"}},
        {"removed, made again with others and removed", "d",
         [this](CZenkorDoc& doc) {
             RemoveValues(doc, "disorders", "suspected");
             SetSlot("disorders", "suspected", {"e", "a", "stray"});
         },
         {"a", "b", "c", "e"}},
    };
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        AssignValue(m_doc, "plant", "note", step.pszNote);
        AssignValue(m_doc, "leaf", "spots", *step.pszNote == 'a' ? "a" : "x");
        if (step.before)
            step.before(m_doc);
        RemoveValues(m_doc, "disorders", "suspected");
        RunInference(m_doc, "pridect");
        EXPECT_EQ(Slot("disorders", "suspected"), step.after);
    }
}

}  // namespace
