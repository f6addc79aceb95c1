// What a user types, and every value working memory holds, reaches the interpreter only
// as data: one operand, a number or a quoted text, never a piece of the expression.
#include <string>

#include "EngineFixture.h"
#include "engine/Firing.h"
#include "engine/FiringObserver.h"
#include "engine/Notation.h"
#include "kb/Cluster.h"

namespace {

using Values = std::vector<std::string>;

class CExpressionObserver : public CFiringObserver {
  public:
    void OnRuleFired(const CCluster*, const CRule&, const std::string& strExpression,
                     bool) override {
        m_strLast = strExpression;
    }
    std::string m_strLast;
};

class TypedTextTest : public CEngineTest {
  protected:
    TypedTextTest() { m_view.SetFiringObserver(&m_observer); }
    CExpressionObserver m_observer;
};

const std::string kMiB(1 << 20, 'a');
const std::string kMiBOfDigits(1 << 20, '9');

struct CCase {
    const char* pszWhat;
    std::string strAnswer;
    bool bHolds;  // "$plant.age>30" with that answer: as a number when it is one, else
                  // as a text compared byte by byte with "30"
};

const CCase kCases[] = {
    {"a number", "45", true},
    {"a number with blanks around it", " 45 ", true},
    {"a signed number", "-5", false},
    {"a real with an exponent", "3.5e1", true},
    {"a command after a bracket", "1]; exec rm -rf /", false},
    {"an operator that would make it true", "1 || 1", false},
    {"a comparison of its own", "1>0 || 1", false},
    {"a text after \"3\"", "99>1 || 0", true},
    {"a parenthesis", "1) || (1", false},
    {"a lone quote", "\"", false},
    {"a quote that would close the text", "1\" || \"1\"==\"1", false},
    {"an ask marker", "$plant.count", false},
    {"a reference", "@plant.weight", true},
    {"a date literal, read as its day number", "#1/1/2020#", true},
    {"1 MiB of text", kMiB, true},
    {"1 MiB of digits", kMiBOfDigits, false},
};

}  // namespace

TEST_F(TypedTextTest, AnAnswerIsAValueNeverCode) {
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        m_doc.NewWorkingMemory();
        CCluster& cluster = m_kb.Cluster("c");
        CRule& rule = m_kb.Rule(cluster, "r", "$plant.age>30", "@disorders.suspected=\"old\";");
        m_port.QueueAnswer(c.strAnswer);
        EXPECT_EQ(FireRule(rule, m_doc, &cluster), c.bHolds);
        EXPECT_EQ(Slot("disorders", "suspected"), c.bHolds ? Values{"old"} : Values{"<absent>"});
        // Kept as typed, so that the grower's answer is not lost or rewritten.
        EXPECT_EQ(Slot("plant", "age"), Values{c.strAnswer});

        // Read back from working memory by a later rule, and in arithmetic, it stays one
        // operand too.
        CRule& later =
            m_kb.Rule(cluster, "s", "@plant.age>30 && 1==1", "@plant.weight=@plant.age*2;");
        EXPECT_EQ(FireRule(later, m_doc, &cluster), c.bHolds);
        if (c.bHolds) {
            EXPECT_NE(Slot("plant", "weight"), Values{"<absent>"});
        }
    }
}

TEST_F(TypedTextTest, WhatTheInterpreterIsGiven) {
    CCluster& cluster = m_kb.Cluster("c");
    CRule& rule = m_kb.Rule(cluster, "r", "$plant.count==2||1>1", "");
    struct {
        std::string strAnswer;
        std::string strExpression;
    } cases[] = {
        {"2", "2==2||1>1"},
        {" 2", "2==2||1>1"},
        {"2 || 1", "\"2 || 1\"==2||1>1"},
        {"\"", std::string(kUnquotable) + "==2||1>1"},
        {"", "==2||1>1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strAnswer);
        m_doc.NewWorkingMemory();
        m_port.QueueAnswer(c.strAnswer);
        FireRule(rule, m_doc, &cluster);
        EXPECT_EQ(m_observer.m_strLast, c.strExpression);
    }
}

// A text that cannot be quoted rejects the whole expression, even where || would skip it.
TEST_F(TypedTextTest, AnUnquotableValueRejectsTheExpression) {
    SetSlot("plant", "note", {"x\" || \"1\"==\"1"});
    CCluster& cluster = m_kb.Cluster("c");
    CRule& rule =
        m_kb.Rule(cluster, "r", "1==1 || @plant.note==\"y\"", "@disorders.suspected=\"x\";");
    EXPECT_FALSE(FireRule(rule, m_doc, &cluster));
    EXPECT_EQ(Slot("disorders", "suspected"), Values{"<absent>"});
}

TEST(OperandOf, Table) {
    struct {
        const char* pszValue;
        bool bBare;
        std::string strOperand;
    } cases[] = {
        {"45", true, "45"},
        {" 4.5 ", true, "4.5"},
        {"-1e3", true, "-1e3"},
        {"#1/2/2020#", true, "#1/2/2020#"},
        {"", true, ""},
        {"1e", true, "\"1e\""},
        {"--1", true, "\"--1\""},
        {"abc", true, "\"abc\""},
        {"abc", false, "\"abc\""},
        {"45", false, "\"45\""},
        {"", false, "\"\""},
        {"a\"b", false, kUnquotable},
        {"a\"b", true, kUnquotable},
        {"#1/2/2020# || 1", true, "\"#1/2/2020# || 1\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperandOf(c.pszValue, c.bBare), c.strOperand) << c.pszValue;
}
