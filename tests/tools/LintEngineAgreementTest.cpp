// Lint and the engine read the notation alike: over conditions and actions
// stitched together at random from pieces of the notation, lint finds no
// fault exactly when the engine rewrites and evaluates the text, on a working
// memory that holds a value for every property, without rejecting it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KbLintNotation.h"
#include "KbSourceArchive.h"
#include "KbSourceReader.h"
#include "engine/Action.h"
#include "engine/Clock.h"
#include "engine/InterpreterView.h"
#include "engine/Notation.h"
#include "engine/QueuedPromptPort.h"
#include "engine/Tcl80.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

namespace {

const char* const kSource = R"(concepts:
  plant:
    number: 1
    properties:
      age: {type: real}
      count: {type: integer}
      stage: {type: nominal, values: [seedling, flowering]}
      note: {type: string}
  leaf:
    number: 2
    properties:
      symptom: {type: Multi-Value, values: [spots, wilt]}
)";

// No zero among the values: a division by a slot is a warning of lint's, on
// values that this memory never holds.
struct CSlotValue {
    const char* pszConcept;
    const char* pszProperty;
    const char* pszValue;
};
const CSlotValue kMemory[] = {{"plant", "age", "30"},
                              {"plant", "count", "3"},
                              {"plant", "stage", "seedling"},
                              {"plant", "note", "x"},
                              {"leaf", "symptom", "spots"}};

const char* const kConditionPieces[] = {
    "@plant.age",
    "@plant.count",
    "@plant.stage",
    "@plant.note",
    "@leaf.symptom",
    "1",
    "2.5",
    "\"seedling\"",
    "\"wilt\"",
    "now",
    "#1/2/2020#",
    "==",
    "!=",
    ">",
    "<",
    ">=",
    "+",
    "-",
    "*",
    "/",
    "%",
    "&&",
    "||",
    "(",
    ")",
    "!",
    " ",
    "=",
    "&",
    "\"",
    "#",
    "x",
    "month(",
    "day(",
};

const char* const kPlainConditionPieces[] = {
    "@plant.age>",
    "@plant.count==",
    "@plant.stage==",
    "@plant.note!=",
    "@leaf.symptom==",
    "@plant.age+",
    "@plant.count*",
    "1",
    "2.5",
    "\"seedling\"",
    "\"wilt\"",
    "==",
    "!=",
    ">",
    "<",
    "+",
    "-",
    "*",
    "&&",
    "||",
    "(",
    ")",
    "!",
    " ",
    "=",
    "&",
    "\"",
    "x",
};

const char* const kActionPieces[] = {
    "@plant.age=",
    "@plant.count=",
    "@plant.stage=",
    "@plant.note=",
    "@leaf.symptom=",
    "\"flowering\"",
    "\"wilt\"",
    "1",
    "2",
    "@plant.age",
    "+",
    "*",
    "(",
    ")",
    ";",
    " ",
    "x",
    "\"",
    "=",
};

class CLintEngineAgreement : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<CSourceError> listErrors;
        ASSERT_TRUE(ReadKbSource(kSource, "agreement.yaml", m_source, listErrors));
        ASSERT_TRUE(BuildKbDocument(m_source, m_doc, listErrors));
        m_doc.AddView(&m_view);
        m_view.SetPromptPort(&m_port);
        m_view.SetClock(&m_clock);
        m_rule.m_pDoc = &m_doc;
        m_rule.m_pView = &m_view;
        m_pTrial = std::make_unique<CConditionTrial>(m_source);
    }

    void FillMemory() {
        m_doc.NewWorkingMemory();
        for (const CSlotValue& slot : kMemory)
            AssignValue(m_doc, slot.pszConcept, slot.pszProperty, slot.pszValue);
    }

    bool LintFinds(const std::vector<CNotationFinding>& listFindings) {
        return !listFindings.empty();
    }

    CKbSource m_source;
    CZenkorDoc m_doc;
    CInterpreterView m_view;
    CQueuedPromptPort m_port;
    CFixedClock m_clock{CDateTime{2026, 12, 18, 12, 0, 0}};
    CRule m_rule;
    std::unique_ptr<CConditionTrial> m_pTrial;
};

template <std::size_t N>
std::string Stitch(std::mt19937& random, const char* const (&pieces)[N], int nMaxPieces) {
    std::uniform_int_distribution<std::size_t> piece(0, N - 1);
    std::uniform_int_distribution<int> length(1, nMaxPieces);
    std::string text;
    for (int k = length(random); k > 0; --k) text += pieces[piece(random)];
    return text;
}

// Conditions with every piece of the notation, broken ones included: what lint
// lets through, the engine evaluates. (The converse does not hold here: lint
// also refuses what the engine reads without rejecting but not as written,
// such as a date function without its date, or a name run into the next one.)
TEST_F(CLintEngineAgreement, WhatLintAcceptsTheEngineEvaluates) {
    std::mt19937 random(20261231);
    int nAccepted = 0;
    for (int n = 0; n < 4000; ++n) {
        const std::string text = Stitch(random, kConditionPieces, 7);
        SCOPED_TRACE(text);
        if (LintFinds(CheckCondition(m_source, text, *m_pTrial)))
            continue;
        ++nAccepted;
        FillMemory();
        const std::string expression = TranslateCondition(m_rule, text);
        EXPECT_TRUE(m_view.GetInterpreter().Evaluate(expression).IsOk()) << expression;
    }
    EXPECT_GT(nAccepted, 100);
}

// Conditions whose every name is followed by an operator, without dates: the
// engine reads them as written, so lint refuses exactly what it rejects.
TEST_F(CLintEngineAgreement, ConditionsAreRefusedByBothOrByNeither) {
    std::mt19937 random(20261231);
    int nVerdicts[2] = {0, 0};
    for (int n = 0; n < 4000; ++n) {
        const std::string text = Stitch(random, kPlainConditionPieces, 5);
        SCOPED_TRACE(text);
        FillMemory();
        const std::string expression = TranslateCondition(m_rule, text);
        const bool bEngineAccepts = m_view.GetInterpreter().Evaluate(expression).IsOk();
        const auto findings = CheckCondition(m_source, text, *m_pTrial);
        EXPECT_EQ(findings.empty(), bEngineAccepts)
            << "rewritten: " << expression
            << (findings.empty() ? std::string() : "; lint: " + findings[0].strMessage);
        ++nVerdicts[bEngineAccepts];
    }
    EXPECT_GT(nVerdicts[0], 100);
    EXPECT_GT(nVerdicts[1], 100);
}

TEST_F(CLintEngineAgreement, ActionsLintAcceptsAssignWhatTheyName) {
    std::mt19937 random(20261231);
    int nAccepted = 0;
    for (int n = 0; n < 4000; ++n) {
        const std::string text = Stitch(random, kActionPieces, 5);
        SCOPED_TRACE(text);
        std::vector<CAssignment> listAssignments;
        if (LintFinds(CheckAction(m_source, text, listAssignments)))
            continue;
        ++nAccepted;
        // What lint read is what the engine reads, and running it stores each value.
        const std::vector<CActionTarget> targets = ReadActionTargets(text);
        ASSERT_EQ(targets.size(), listAssignments.size());
        for (std::size_t k = 0; k < targets.size(); ++k) {
            EXPECT_EQ(targets[k].strConcept, listAssignments[k].strConcept);
            EXPECT_EQ(targets[k].strProperty, listAssignments[k].strProperty);
        }
        m_doc.NewWorkingMemory();
        ExecuteAction(m_rule, text);
        for (const CActionTarget& target : targets) {
            const CValueList* pSlot =
                FindSlot(m_doc, SlotKey(target.strConcept, target.strProperty));
            EXPECT_TRUE(pSlot != nullptr && pSlot->GetSize() > 0)
                << target.strConcept << "." << target.strProperty;
        }
    }
    EXPECT_GT(nAccepted, 20);
}

}  // namespace
