#include "engine/Firing.h"

#include <algorithm>
#include <functional>
#include "EngineFixture.h"
#include "engine/FiringObserver.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Concept.h"
#include "kb/Property.h"

#include "kb/Cluster.h"

namespace {

using Values = std::vector<std::string>;

class CRecordingObserver : public CFiringObserver {
  public:
    void OnRuleFired(const CCluster* pCluster, const CRule& rule, const std::string& strExpression,
                     bool bHeld) override {
        m_list.push_back((pCluster ? pCluster->m_strName : "-") + "/" + rule.m_strName + ":" +
                         strExpression + (bHeld ? ":held" : ":not"));
    }
    std::vector<std::string> m_list;
};

class FiringTest : public CEngineTest {
  protected:
    FiringTest() { m_view.SetFiringObserver(&m_observer); }
    CRecordingObserver m_observer;
};

TEST_F(FiringTest, InferenceStopsAtAMissingCluster) {
    m_kb.Rule(m_kb.Cluster("one"), "r", "1==1", "@disorders.suspected=\"one\";");
    m_kb.Rule(m_kb.Cluster("three"), "r", "1==1", "@disorders.suspected=\"three\";");
    m_kb.Inference("run", {"one", "two", "three"});
    RunInference(m_doc, "run");
    EXPECT_EQ(Slot("disorders", "suspected"), Values{"one"});
    RunInference(m_doc, "nosuch");
}

TEST_F(FiringTest, RulesFireInNameMapOrderOnce) {
    CCluster& cluster = m_kb.Cluster("c");
    for (const char* name : {"b", "a", "r"})
        m_kb.Rule(cluster, name, "1==1", std::string("@disorders.suspected=\"") + name + "\";");
    FireCluster(cluster, m_doc);
    EXPECT_EQ(Slot("disorders", "suspected"), (Values{"r", "a", "b"}));
    EXPECT_EQ(m_doc.m_pCurRule->m_strName, "b");
}

TEST_F(FiringTest, LaterRulesSeeEarlierConclusionsButNothingRefires) {
    // "a" and "r" share a bucket, where the later key comes first: r fires, then a.
    CCluster& cluster = m_kb.Cluster("c");
    m_kb.Rule(cluster, "a", "@disorders.suspected==\"x\"", "@disorders.confirmed=\"x\";");
    m_kb.Rule(cluster, "r", "1==1", "@disorders.suspected=\"x\";");
    FireCluster(cluster, m_doc);
    EXPECT_EQ(Slot("disorders", "confirmed"), Values{"x"});

    m_doc.NewWorkingMemory();
    CCluster& reversed = m_kb.Cluster("d");
    m_kb.Rule(reversed, "a", "1==1", "@disorders.suspected=\"y\";");
    m_kb.Rule(reversed, "r", "@disorders.suspected==\"y\"", "@disorders.confirmed=\"y\";");
    FireCluster(reversed, m_doc);
    EXPECT_EQ(Slot("disorders", "suspected"), Values{"y"});
    EXPECT_EQ(Slot("disorders", "confirmed"), Values{"<absent>"});
}

TEST_F(FiringTest, AnAnswerStaysWhenTheConditionFails) {
    CCluster& cluster = m_kb.Cluster("c");
    CRule& rule = m_kb.Rule(cluster, "old", "@plant.age>50", "@disorders.suspected=\"old\";");
    m_port.QueueAnswer("45");
    EXPECT_FALSE(FireRule(rule, m_doc, &cluster));
    EXPECT_EQ(Slot("plant", "age"), Values{"45"});
    EXPECT_EQ(Slot("disorders", "suspected"), Values{"<absent>"});
    EXPECT_EQ(rule.m_pDoc, &m_doc);
    EXPECT_EQ(rule.m_pView, &m_view);
    EXPECT_EQ(m_observer.m_list, Values{"c/old:45>50:not"});
}

TEST_F(FiringTest, ObserverSeesTheTranslatedExpression) {
    CCluster& cluster = m_kb.Cluster("c");
    SetSlot("plant", "stage", {"flowering"});
    m_kb.Rule(cluster, "r", "@plant.stage == \"Flowering\"", "@disorders.suspected=\"x\";");
    FireCluster(cluster, m_doc);
    EXPECT_EQ(m_observer.m_list, Values{"c/r:\"flowering\"==\"flowering\":held"});
}

TEST_F(FiringTest, WithoutAnInterpreterViewRulesStillRun) {
    m_doc.RemoveView(&m_view);
    CCluster& cluster = m_kb.Cluster("c");
    m_kb.Rule(cluster, "r", "@plant.count>1||1==1", "@disorders.suspected=\"x\";");
    FireCluster(cluster, m_doc);
    EXPECT_EQ(Slot("disorders", "suspected"), Values{"x"});
    EXPECT_TRUE(m_listPrompts.empty());
    m_doc.AddView(&m_view);
}

class CollectTest : public CEngineTest {
  protected:
    CollectTest() {
        CCluster& confirm = m_kb.Cluster("Confirm");
        m_kb.Rule(confirm, "r1",
                  "@leaf.symptom==\"spots\" && @plant.stage==\"flowering\"&&@plant.age>3",
                  "@disorders.confirmed=\"aphid\";");
        m_kb.Rule(confirm, "r2", "@leaf.symptom==\"rust\"", "@disorders.confirmed=\"rust\";");
        m_kb.Rule(confirm, "r3", "@leaf.spots==\"yes\"||@leaf.spots ==\"no\"",
                  "@disorders.confirmed=\"aphids\";");
        m_kb.Rule(confirm, "r4", "@leaf.symptom==wilt||@leaf", "@disorders.confirmed=\"aphid\";");
    }

    // concept/property=value, in m_mapAskable's order.
    Values Askable() {
        Values out;
        for (const auto& c : m_doc.m_mapAskable) {
            auto* pConcept = dynamic_cast<CConcept*>(c.value);
            for (const auto& p : pConcept->m_mapProperties) {
                auto* pProperty = dynamic_cast<CProperty*>(p.value);
                for (const auto& v : pProperty->m_mapAllowedValues) {
                    EXPECT_EQ(v.key, v.value);
                    out.push_back(c.key + "/" + p.key + "=" + v.key);
                }
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(CollectTest, RecordsWhatWorkingMemoryDoesNotSettle) {
    CollectConditionValues(m_doc, "Confirm", "aphid");
    // r2's action lacks the text; r3's "aphids" holds it; a blank before the
    // operator hides the second clause of r3; r4 ends without quotes.
    EXPECT_EQ(Askable(), (Values{"leaf/spots=yes", "leaf/symptom=spots", "plant/stage=flowering"}));
    auto* pLeaf = dynamic_cast<CConcept*>(*m_doc.m_mapAskable.Find("leaf"));
    EXPECT_EQ(pLeaf->m_strName, "leaf");
    EXPECT_EQ(pLeaf->m_strCaption, "Leaf");
    auto* pSymptom = dynamic_cast<CProperty*>(*pLeaf->m_mapProperties.Find("symptom"));
    EXPECT_EQ(pSymptom->m_strCaption, "Symptom");
    EXPECT_TRUE(pSymptom->GetType().empty());  // only name and caption are copied
    EXPECT_TRUE(m_listPrompts.empty());
    EXPECT_EQ(Slot("plant", "kind"), Values{"<absent>"});
}

TEST_F(CollectTest, PresentSlots) {
    SetSlot("plant", "stage", {"seedling"});  // nominal present: never recorded
    SetSlot("leaf", "symptom", {"spots"});    // multi-value holding it: not recorded
    SetSlot("leaf", "spots", {"no"});
    CollectConditionValues(m_doc, "Confirm", "aphid");
    EXPECT_EQ(Askable(), Values{});
    SetSlot("leaf", "symptom", {"wilt"});
    CollectConditionValues(m_doc, "Confirm", "aphid");
    EXPECT_EQ(Askable(), Values{"leaf/symptom=spots"});
    CollectConditionValues(m_doc, "nosuch", "aphid");
}

}  // namespace

namespace {

// The compiled path (no observer that wants the expression): what it keeps
// between runs must follow the knowledge base when that changes in memory.
class CompiledFiringTest : public CEngineTest {
  protected:
    CompiledFiringTest() {
        m_pCluster = &m_kb.Cluster("c");
        m_pRule =
            &m_kb.Rule(*m_pCluster, "r", "@leaf.spots==\"yes\"", "@disorders.suspected=\"rot\";");
    }
    bool Held() {
        RemoveValues(m_doc, "disorders", "suspected");
        FireCluster(*m_pCluster, m_doc);
        return Slot("disorders", "suspected") == Values{"rot"};
    }
    CCluster* m_pCluster;
    CRule* m_pRule;
};

TEST_F(CompiledFiringTest, ConditionsFollowTheKnowledgeBaseBetweenRuns) {
    SetSlot("leaf", "spots", {"no", "yes"});
    CConcept* pLeaf = nullptr;
    ASSERT_TRUE(m_doc.m_mapConcepts.Lookup("leaf", pLeaf));
    CProperty* pSpots = nullptr;
    ASSERT_TRUE(pLeaf->m_mapProperties.Lookup("spots", pSpots));

    EXPECT_FALSE(Held());  // a nominal slot compares its first value
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetPropertyType(*pSpots, "Multi-Value"); });
    EXPECT_TRUE(Held());  // a "Multi-Value" clause asks whether the slot holds the value
    m_kb.Property(*pLeaf, "spots", "nominal");  // a new property object in its place
    EXPECT_FALSE(Held());
    EXPECT_EQ(m_doc.m_pCurProperty->GetType(), "nominal");
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetCondition(*m_pRule, "@leaf.spots==\"no\""); });
    EXPECT_TRUE(Held());
    // The firings that find a change take the textual path once; the others are compiled.
    EXPECT_GE(m_view.GetCompiledConditions().GetCompiledFirings(), 2u);
}

TEST_F(CompiledFiringTest, TextsChangedInTheirPlaceAreFiredAsTheyNowRead) {
    // A firing compares a rule's texts with what it compiled only once the
    // knowledge base changed. A short text lies inside the rule object: set to
    // another of the same length it keeps its place, and only the change of
    // the knowledge base tells.
    CConcept& a = m_kb.Concept("a");
    m_kb.Property(a, "b");
    m_kb.Property(a, "c", "Multi-Value");
    SetSlot("a", "b", {"y"});
    CRule& rule = m_kb.Rule(*m_pCluster, "s", "@a.b==\"y\"", "@a.c=\"x\";");
    ASSERT_LT(rule.GetCondition().size(), sizeof(std::string) - 1);  // within the object
    struct CCase {
        const char* pszCondition;
        const char* pszAction;
        Values concluded;
    };
    const CCase cases[] = {
        {"@a.b==\"y\"", "@a.c=\"x\";", {"x"}},
        {"@a.b==\"z\"", "@a.c=\"x\";", {"<absent>"}},
        {"@a.b!=\"z\"", "@a.c=\"w\";", {"w"}},
        {"@a.b==\"y\"", "@a.c=\"v\";", {"v"}},
    };
    for (const CCase& c : cases) {
        m_doc.ChangeKnowledgeBase([&](CKbChange& change) {
            change.SetCondition(rule, c.pszCondition);
            change.SetAction(rule, c.pszAction);
        });
        // The second run finds the entries as the first left them.
        for (int nRun = 0; nRun < 2; ++nRun) {
            RemoveValues(m_doc, "a", "c");
            FireCluster(*m_pCluster, m_doc);
            EXPECT_EQ(Slot("a", "c"), c.concluded) << c.pszCondition << " " << c.pszAction;
        }
    }
}

TEST_F(CompiledFiringTest, AValueMadeAgainInTheSamePlaceIsReadAgain) {
    // Working memory reuses a value it let go for the next one it makes, even
    // within a run: r3's second store puts "56" into the object that held the
    // "12" r2 read, at the same place and of the same length.
    CConcept& a = m_kb.Concept("a");
    m_kb.Property(a, "x");
    m_kb.Property(a, "o", "Multi-Value");
    CCluster& cluster = m_kb.Cluster("again");
    m_kb.Rule(cluster, "r1", "1==1", "@a.x=\"12\";");
    m_kb.Rule(cluster, "r2", "@a.x==\"12\"", "@a.o=\"two\";");
    m_kb.Rule(cluster, "r3", "1==1", "@a.x=\"34\";@a.x=\"56\";");
    m_kb.Rule(cluster, "r4", "@a.x==\"12\"", "@a.o=\"four\";");
    SetSlot("a", "x", {"00"});
    FireCluster(cluster, m_doc);
    EXPECT_EQ(Slot("a", "x"), Values{"56"});
    EXPECT_EQ(Slot("a", "o"), Values{"two"});
    EXPECT_GE(m_view.GetCompiledConditions().GetCompiledFirings(), 4u);
}

TEST_F(CompiledFiringTest, ARuleWhoseConditionKeepsChangingStaysRight) {
    // Each change compiles the condition again; what the old forms leave
    // behind is dropped from time to time, and every entry made again.
    SetSlot("leaf", "spots", {"yes"});
    CRule& other =
        m_kb.Rule(*m_pCluster, "q", "@leaf.spots==\"yes\"", "@disorders.suspected=\"q\";");
    for (int n = 0; n < 3000; ++n) {
        std::string padding(static_cast<std::size_t>(n % 40), ' ');
        m_doc.ChangeKnowledgeBase([&](CKbChange& change) {
            change.SetCondition(
                *m_pRule, "@leaf.spots==\"" + std::string(n % 2 ? "yes" : "no") + "\"" + padding);
        });
        RemoveValues(m_doc, "disorders", "suspected");
        FireCluster(*m_pCluster, m_doc);
        Values expected = n % 2 ? Values{"rot", "q"} : Values{"q"};
        // r and q fire in map order; both conclude into the same slot.
        Values got = Slot("disorders", "suspected");
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(got, expected) << "change " << n;
    }
    EXPECT_EQ(other.GetCondition(), "@leaf.spots==\"yes\"");
}

}  // namespace

namespace {

TEST_F(CompiledFiringTest, AnAbsentSlotThatAsksNobodyIsDecidedCompiled) {
    // An absent "Multi-Value" slot with no default becomes empty text when
    // its clause is asked about: "" == "spots" fails, "" == "" holds.
    SetSlot("leaf", "spots", {"yes"});
    std::size_t nBefore = m_view.GetCompiledConditions().GetCompiledFirings();
    m_doc.ChangeKnowledgeBase([&](CKbChange& change) {
        change.SetCondition(*m_pRule, "@leaf.symptom==\"spots\" && @leaf.spots==\"yes\"");
    });
    EXPECT_FALSE(Held());
    EXPECT_EQ(m_doc.m_pCurProperty->m_strName, "symptom");  // asked about last
    m_doc.ChangeKnowledgeBase([&](CKbChange& change) {
        change.SetCondition(*m_pRule, "@leaf.symptom==\"\" && @leaf.spots==\"yes\"");
    });
    EXPECT_TRUE(Held());
    // Not asked about when the other clause fails: the cursor stays at spots.
    m_doc.ChangeKnowledgeBase([&](CKbChange& change) {
        change.SetCondition(*m_pRule, "@leaf.symptom==\"\" && @leaf.spots==\"no\"");
    });
    EXPECT_FALSE(Held());
    EXPECT_EQ(m_doc.m_pCurProperty->m_strName, "spots");
    EXPECT_EQ(m_view.GetCompiledConditions().GetCompiledFirings(), nBefore + 3);
    // A slot whose type prompts is asked of the user: the textual path.
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetCondition(*m_pRule, "@plant.stage==\"seedling\""); });
    Held();
    EXPECT_EQ(m_view.GetCompiledConditions().GetCompiledFirings(), nBefore + 3);
}

}  // namespace

namespace {

TEST_F(CompiledFiringTest, AValueLoweredOnceServesRulesCompiledAfterIt) {
    // Every rule brings a reference of its own, so that what the compiled
    // conditions keep of each grows (and moves) while the run goes on; the
    // lowered "YES" kept for leaf.spots must still read "yes" for each.
    SetSlot("leaf", "spots", {"YES"});
    for (int n = 0; n < 40; ++n) {
        SetSlot("leaf", "n" + std::to_string(n), {"q"});
        m_kb.Rule(*m_pCluster, "n" + std::to_string(n),
                  "@leaf.spots==\"yes\" && @leaf.n" + std::to_string(n) + "==\"q\"",
                  "@disorders.suspected=\"n" + std::to_string(n) + "\";");
    }
    RemoveValues(m_doc, "disorders", "suspected");
    FireCluster(*m_pCluster, m_doc);
    EXPECT_EQ(Slot("disorders", "suspected").size(), 41u);
}

}  // namespace

namespace {

TEST_F(CompiledFiringTest, TextsComparedByTheirFirstBytesStillCompareWhole) {
    // Short texts are compared by length and first eight bytes; every other
    // pair of texts in full. Each case as the textual path decides it too.
    struct CCase {
        const char* pszValue;
        const char* pszCondition;
        bool bHeld;
    };
    const CCase cases[] = {
        {"abcdefghij", "@leaf.spots==\"abcdefgh\"", false},
        {"abcdefgh", "@leaf.spots==\"abcdefghij\"", false},
        {"abcdefghij", "@leaf.spots==\"abcdefghik\"", false},
        {"abcdefghij", "@leaf.spots==\"abcdefghij\"", true},
        {"abcdefghij", "@leaf.spots!=\"abcdefgh\"", true},
        {"abcdefgh", "\"abcdefgh\"==@leaf.spots", true},
        {"ab", "@leaf.spots==\"abc\"", false},
        {"", "@leaf.spots==\"\"", true},
        {"12", "@leaf.spots==\"12.0\"", true},  // numbers compare as numbers
        {"yes", "@leaf.spots==\"yes\" && @leaf.spots!=\"no\"", true},
    };
    CCompiledConditions& compiled = m_view.GetCompiledConditions();
    for (const CCase& c : cases) {
        SetSlot("leaf", "spots", {c.pszValue});
        m_doc.ChangeKnowledgeBase(
            [&](CKbChange& change) { change.SetCondition(*m_pRule, c.pszCondition); });
        compiled.SetEnabled(true);
        EXPECT_EQ(Held(), c.bHeld) << c.pszValue << " / " << c.pszCondition;
        compiled.SetEnabled(false);
        EXPECT_EQ(Held(), c.bHeld) << "textual: " << c.pszValue << " / " << c.pszCondition;
    }
    compiled.SetEnabled(true);
}

}  // namespace

namespace {

// Changes working memory while a cluster runs, after the first rule fired,
// and notes what each rule's condition gave.
class CChangingObserver : public CFiringObserver {
  public:
    explicit CChangingObserver(std::function<void()> change) : m_change(std::move(change)) {}
    void OnRuleFired(const CCluster*, const CRule& rule, const std::string&, bool bHeld) override {
        m_fired.emplace_back(rule.m_strName, bHeld);
        if (m_fired.size() == 1)
            m_change();
    }
    bool WantsExpression() const override { return false; }

    std::vector<std::pair<std::string, bool>> m_fired;

  private:
    std::function<void()> m_change;
};

TEST_F(CompiledFiringTest, AReadStandsOnlyUntilItsSlotChangesDuringARun) {
    // Two rules read leaf.spots in one run, r for "yes" and s for "no"; after
    // the first fired, the slot changes to "no" in each way working memory
    // allows. The second must read the new value.
    m_kb.Rule(*m_pCluster, "s", "@leaf.spots==\"no\"", "@disorders.suspected=\"dry\";");
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a value replaced in place",
         [&] {
             CWorkingMemory::CSlotEdit edit = m_doc.m_pWorkingMemory->Edit("leaf-spots");
             edit.RemoveAt(0);
             edit.Add("no");
         }},
        {"the list replaced", [&] { m_doc.m_pWorkingMemory->SetValues("leaf-spots", {"no"}); }},
        {"the list replaced, then filled",
         [&] { m_doc.m_pWorkingMemory->Replace("leaf-spots").Add("no"); }},
        {"another working memory",
         [&] {
             m_doc.NewWorkingMemory();
             m_doc.m_pWorkingMemory->SetValues("leaf-spots", {"no"});
         }},
    };
    for (const auto& [pszChange, change] : changes) {
        SetSlot("leaf", "spots", {"yes"});
        CChangingObserver observer(change);
        m_view.SetFiringObserver(&observer);
        FireCluster(*m_pCluster, m_doc);
        m_view.SetFiringObserver(nullptr);
        ASSERT_EQ(observer.m_fired.size(), 2u) << pszChange;
        const auto& [strSecond, bHeld] = observer.m_fired[1];
        EXPECT_EQ(bHeld, strSecond == "s") << pszChange;
    }
}

}  // namespace

namespace {

TEST_F(CompiledFiringTest, ARunFollowsTheClusterItsRulesAreListedIn) {
    // A cluster run takes its rules from what it kept of the map while the map
    // is unchanged; each change of the map between runs must be followed.
    SetSlot("leaf", "spots", {"yes"});
    auto run = [this] {
        RemoveValues(m_doc, "disorders", "suspected");
        FireCluster(*m_pCluster, m_doc);
        Values got = Slot("disorders", "suspected");
        std::sort(got.begin(), got.end());
        return got;
    };
    EXPECT_EQ(run(), (Values{"rot"}));
    EXPECT_EQ(run(), (Values{"rot"}));
    m_kb.Rule(*m_pCluster, "q", "@leaf.spots==\"yes\"", "@disorders.suspected=\"q\";");
    EXPECT_EQ(run(), (Values{"q", "rot"}));
    CRule& other = *m_kb.Make<CRule>();
    other.m_strName = "r";
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetCondition(other, "@leaf.spots==\"yes\""); });
    m_doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetAction(other, "@disorders.suspected=\"other\";"); });
    m_pCluster->m_mapRules.SetAt("r", &other);  // the same place, another rule
    EXPECT_EQ(run(), (Values{"other", "q"}));
    m_pCluster->m_mapRules.SetAt("r", m_kb.Make<CConcept>());  // not a rule: skipped
    EXPECT_EQ(run(), (Values{"q"}));
    m_pCluster->m_mapRules.RemoveKey("r");
    EXPECT_EQ(run(), (Values{"q"}));
    m_pCluster->m_mapRules.RemoveKey("q");
    EXPECT_EQ(run(), (Values{"<absent>"}));
}

}  // namespace
