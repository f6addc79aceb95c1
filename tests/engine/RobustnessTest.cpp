// Translation, asking, actions and the walk end on any text without reading
// past it (run under the sanitizers to see the reads): texts stitched
// together from pieces of the notation, whole and broken. On the way, what
// each step promises of any text: the date rules leave no Latin capital, a
// computed value has two decimals, and only the properties with a prompt are
// asked, each the way its type is asked.
#include <algorithm>
#include <random>

#include "EngineFixture.h"
#include "engine/Action.h"
#include "engine/Asking.h"
#include "engine/Firing.h"
#include "engine/Translation.h"
#include "kb/Cluster.h"

namespace {

// Broken pieces such as a lone quote, "day(" or "#31/2/" stand beside whole ones, so that
// stitching leaves tokens open at the end of a text or runs them into the next piece.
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
    // Every prompt is one the knowledge base can put: a property it has, asked the way
    // its type is asked.
    const auto askedAsItsType = [](const CQueuedPromptPort::CRecord& prompt) {
        const char* const kinds[][3] = {{"plant", "age", "text"},    {"plant", "count", "text"},
                                        {"plant", "sowing", "date"}, {"plant", "stage", "list"},
                                        {"plant", "kind", "list"},   {"leaf", "spots", "list"}};
        const char* kind = prompt.nKind == PromptKind::List   ? "list"
                           : prompt.nKind == PromptKind::Date ? "date"
                                                              : "text";
        return std::any_of(std::begin(kinds), std::end(kinds), [&](const auto& row) {
            return prompt.strConcept == row[0] && prompt.strProperty == row[1] &&
                   kind == std::string(row[2]);
        });
    };
    // -?[0-9]+\.[0-9][0-9]
    const auto hasTwoDecimals = [](const std::string& s) {
        const std::size_t nDigits = s.size() - (s.empty() || s[0] != '-' ? 0 : 1);
        const std::size_t nDot = s.find('.');
        const auto digits = [&](std::size_t from, std::size_t to) {
            return from < to && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                                            s.begin() + static_cast<std::ptrdiff_t>(to),
                                            [](char c) { return c >= '0' && c <= '9'; });
        };
        return nDot != std::string::npos && nDot + 3 == s.size() &&
               digits(s.size() - nDigits, nDot) && digits(nDot + 1, s.size());
    };
    std::string previous;
    std::size_t nAsked = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        for (int k = length(random); k > 0; --k) text += kPieces[piece(random)];
        if (n % 50 == 0)
            m_doc.NewWorkingMemory();
        m_port.QueueAnswer(answers[n % std::size(answers)]);
        SCOPED_TRACE(text);
        m_listPrompts.clear();
        TranslateCondition(m_rule, text);
        AskUser(m_rule, text);
        const std::string dated = ApplyDateRules(m_rule, text);
        EXPECT_TRUE(std::none_of(dated.begin(), dated.end(), [](char c) {
            return c >= 'A' && c <= 'Z';
        })) << dated;
        ExecuteAction(m_rule, text);
        const std::string computed = EvaluateArithmetic(m_rule, text);
        EXPECT_TRUE(hasTwoDecimals(computed)) << computed;
        SharesAskMarker(m_rule, text, previous);
        m_doc.ChangeKnowledgeBase([&](CKbChange& change) { change.SetCondition(fired, text); });
        m_doc.ChangeKnowledgeBase([&](CKbChange& change) { change.SetAction(fired, text); });
        FireCluster(cluster, m_doc);
        CollectConditionValues(m_doc, "c", "");
        nAsked += m_listPrompts.size();
        for (const auto& prompt : m_listPrompts)
            EXPECT_TRUE(askedAsItsType(prompt)) << prompt.strConcept << "." << prompt.strProperty;
        previous = std::move(text);
    }
    EXPECT_GT(nAsked, 0u);  // the texts did reach the prompts
}

}  // namespace
