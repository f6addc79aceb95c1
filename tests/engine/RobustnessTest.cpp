// Translation, asking, actions and the walk end on any text without reading
// past it (run under the sanitizers to see the reads): texts stitched
// together from pieces of the notation, whole and broken.
#include <random>

#include "EngineFixture.h"
#include "engine/Action.h"
#include "engine/Asking.h"
#include "engine/Firing.h"
#include "engine/Translation.h"
#include "kb/Cluster.h"

namespace {

const char* const kPieces[] = {
    "@",
    "$",
    ".",
    "#",
    "/",
    "\"",
    "(",
    ")",
    "=",
    "==",
    "!=",
    "!",
    "<",
    ">",
    "&&",
    "||",
    "&",
    "|",
    "+",
    "-",
    "*",
    "%",
    ";",
    " ",
    "\t",
    "\n",
    "1",
    "0",
    "45",
    "1.5",
    "a",
    "now",
    "NOW",
    "day(",
    "month(",
    "year",
    "#1/2/2020#",
    "#31/2/",
    "@plant.age",
    "@plant.stage",
    "@leaf.symptom",
    "$plant.count",
    "$plant.sowing",
    "@plant.",
    "@.x",
    "$leaf.spots",
    "\"x\"",
    "1==1",
    "1>1",
    "@plant.kind",
    "@ghost.p",
    "\xC7\xE1",
    "@plant.note",
};

class RobustnessTest : public CEngineTest {};

TEST_F(RobustnessTest, AnyTextEnds) {
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    const char* const answers[] = {"45", "$plant.count", "@plant.age", "#1/1/2026#",
                                   "",   "x\"",          "1/12/2026"};
    CCluster& cluster = m_kb.Cluster("c");
    CRule& fired = m_kb.Rule(cluster, "r", "", "");
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        for (int k = length(random); k > 0; --k) text += kPieces[piece(random)];
        if (n % 50 == 0)
            m_doc.NewWorkingMemory();
        m_port.QueueAnswer(answers[n % std::size(answers)]);
        TranslateCondition(m_rule, text);
        AskUser(m_rule, text);
        ApplyDateRules(m_rule, text);
        ExecuteAction(m_rule, text);
        EvaluateArithmetic(m_rule, text);
        SharesAskMarker(m_rule, text, text);
        m_doc.ChangeKnowledgeBase([&](CKbChange& change) { change.SetCondition(fired, text); });
        m_doc.ChangeKnowledgeBase([&](CKbChange& change) { change.SetAction(fired, text); });
        FireCluster(cluster, m_doc);
        CollectConditionValues(m_doc, "c", "");
    }
    SUCCEED();
}

}  // namespace
