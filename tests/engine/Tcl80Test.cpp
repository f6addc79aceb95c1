/*
 * Pins down the expression evaluator from text alone: the integer, real or condition value an
 * expression gives, and the status a rejected one reports. The Eval calls return bare numbers,
 * with 0 for a rejection, so a test that must tell a rejection from a true 0 asks Evaluate for its
 * status. CheckSyntax judges the grammar without computing values and also gives the offset of the
 * bad token. The tables that are evaluated run through one evaluator each, so a row also shows
 * that the rows before it left nothing behind.
 */
#include "engine/Tcl80.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Status = CTcl80::Status;

// A real result is cut toward zero and a large one saturated before it is compared, so nExpected
// is the value after the 32-bit read: "7.5/2" is 3.75 and is listed as 3.
struct IntegerCase {
    const char* strExpression;
    int nExpected;
};

// Expressions that evaluate, with the integer the engine reads back.
const IntegerCase kIntegerCases[] = {
    {"1==1", 1},
    {"1>1", 0},
    {"45>30", 1},
    {"2+3*4", 14},
    {"(2+3)*4", 20},
    {"10-4-3", 3},  // left-associative
    {"100/10/5", 2},
    {"7/2", 3},
    {"-7/2", -4},  // floor division
    {"7/-2", -4},
    {"-7%3", 2},  // floor modulo
    {"7%-3", -2},
    {"7.5/2", 3},  // real, cut toward zero by the integer read
    {"-7.5", -7},
    {"--3", 3},
    {"5--3", 8},
    {"+4", 4},
    {"!0", 1},
    {"!7", 0},
    {"!0.0", 1},
    {"1<2==1", 1},   // < binds tighter than ==
    {"1||0&&0", 1},  // && binds tighter than ||
    {"(1||0)&&0", 0},
    {"3&&2", 1},
    {"0||0.5", 1},
    {"\"abc\"==\"abc\"", 1},
    {"\"abc\"!=\"abd\"", 1},
    {"\"abc\"<\"abd\"", 1},
    {"\"b\">\"abc\"", 1},
    {"\"\"==\"\"", 1},
    {"\"45\"==45", 1},  // a quoted number is that number
    {"\"45.0\"==45", 1},
    {"\"-5\"<0", 1},
    {"\"045\"==\"45\"", 1},  // both numbers: numeric comparison
    {"\"45 \"==\"45\"", 0},  // not a number: compared as bytes
    {"\"10\"<\"9\"", 0},
    {"\"a10\"<\"a9\"", 1},
    {"45==\"abc\"", 0},
    {"\"\xC7\xE1\"==\"\xC7\xE1\"", 1},  // Windows-1256 bytes compare as bytes
    {"\"\xC7\"<\"\xE1\"", 1},           // unsigned byte order
    {"1>1||1==1", 1},
    {"1>1&&1==1", 0},
    {"0&&(1/0)", 0},  // short-circuit skips the division
    {"1||\"x\"+1", 1},
    {" 1 \t+\r\n2 ", 3},
    {"1.5e2==150", 1},
    {".5*4", 2},
    {"3.*2", 6},
    {"9223372036854775807+1>0", 1},  // overflow becomes a real
    {"99999999999999999999>1", 1},   // too long for 64 bits: a real
    {"2147483648", 2147483647},      // saturated to the 32-bit read
    {"-2147483649", -2147483647 - 1},
    {"5.0%3", 2},
};

TEST(Tcl80Test, IntegerResults) {
    CTcl80 tcl;
    for (const auto& c : kIntegerCases) {
        EXPECT_EQ(tcl.EvalInteger(c.strExpression), c.nExpected) << c.strExpression;
        // A condition is not reduced to 0 or 1: "2+3*4" gives 14 here too, so callers have to test
        // for nonzero rather than for 1.
        EXPECT_EQ(tcl.EvalCondition(c.strExpression), c.nExpected) << c.strExpression;
    }
}

struct RealCase {
    const char* strExpression;
    double dExpected;
};

// Reading as a real does not make the arithmetic real: "7/2" is divided as integers and gives 3.0,
// and "(21000-20000)/7" is 1000/7, or 142.0. One real operand is enough to change that, as in
// "7/2.0". The modulo of reals floors as well: -7.5 is -4 times 2 plus 0.5.
const RealCase kRealCases[] = {
    {"45*2", 90.0},         {"7/2", 3.0},    {"7/2.0", 3.5},
    {"0.1+0.2", 0.1 + 0.2}, {"-5", -5.0},    {"(21000-20000)/7", 142.0},
    {"1/3.0", 1.0 / 3.0},   {"-7.5%2", 0.5},
};

TEST(Tcl80Test, RealResults) {
    CTcl80 tcl;
    for (const auto& c : kRealCases)
        EXPECT_DOUBLE_EQ(tcl.EvalReal(c.strExpression), c.dExpected) << c.strExpression;
}

struct RejectCase {
    const char* strExpression;
    Status nStatus;
};

// Operands are evaluated from the left, so "(1/0)||1" fails before || can skip anything, whereas
// "0&&(1/0)" in the integer table succeeds. A text may be compared but not returned: "abc" in
// quotes, alone, is NotANumber, while the same word without quotes is a BareWord.
const RejectCase kRejectCases[] = {
    {"", Status::Syntax},
    {"   ", Status::Syntax},
    {"1+", Status::Syntax},
    {"(1", Status::Syntax},
    {"1)", Status::Syntax},
    {"()", Status::Syntax},
    {"1 2", Status::Syntax},
    {"1=1", Status::Syntax},
    {"1&1", Status::Syntax},
    {"1|1", Status::Syntax},
    {"1 ! 2", Status::Syntax},
    {"*2", Status::Syntax},
    {"\"abc", Status::Syntax},
    {"1==\"", Status::Syntax},
    {".", Status::Syntax},
    {"#1/2/2020#", Status::Syntax},
    {"$a.b==1", Status::Syntax},
    {"abc", Status::BareWord},
    {"now>1", Status::BareWord},
    {"1e3", Status::BareWord},  // a real needs its '.'
    {"1==\xC7\xE1", Status::BareWord},
    {"1/0", Status::DivideByZero},
    {"1%0", Status::DivideByZero},
    {"1.0/0", Status::DivideByZero},
    {"(1/0)||1", Status::DivideByZero},
    {"\"abc\"+1", Status::NotANumber},
    {"-\"abc\"", Status::NotANumber},
    {"!\"abc\"", Status::NotANumber},
    {"\"abc\"&&1", Status::NotANumber},
    {"\"abc\"", Status::NotANumber},
    {"1.0e308*10", Status::NotFinite},
    {"1.0e999", Status::NotFinite},
};

TEST(Tcl80Test, RejectionsGiveZero) {
    CTcl80 tcl;
    for (const auto& c : kRejectCases) {
        CTcl80::Result r = tcl.Evaluate(c.strExpression);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strExpression;
        // This 0 is the same one that "1>1" gives, so a rejected condition counts as false.
        EXPECT_EQ(tcl.EvalInteger(c.strExpression), 0) << c.strExpression;
        EXPECT_EQ(tcl.EvalCondition(c.strExpression), 0) << c.strExpression;
        EXPECT_EQ(tcl.EvalReal(c.strExpression), 0.0) << c.strExpression;
    }
}

TEST(Tcl80Test, IntegersStayExactWhileRealsMix) {
    CTcl80 tcl;
    // 9007199254740993 is 2^53+1, which a double cannot hold. Passed through one it would become
    // ...992 and the result ...991, so the expected ...992 proves that the subtraction stayed in
    // 64-bit integers.
    CTcl80::Result r = tcl.Evaluate("9007199254740993-1");
    ASSERT_TRUE(r.IsOk());
    EXPECT_FALSE(r.bReal);
    EXPECT_EQ(r.nValue, 9007199254740992);
    EXPECT_TRUE(tcl.Evaluate("1+0.5").bReal);
    // The product does not fit 64 bits, so it turns real instead of wrapping round.
    EXPECT_TRUE(tcl.Evaluate("9223372036854775807*2").bReal);
    EXPECT_FALSE(tcl.Evaluate("1<0.5").bReal);  // comparisons give integers
}

TEST(Tcl80Test, NestingLimit) {
    CTcl80 tcl;
    // Builds n openers, a 1 and n closers; the prefix operators pass an empty closer.
    auto nested = [](int n, const char* open, const char* close) {
        std::string s;
        for (int i = 0; i < n; ++i) s += open;
        s += "1";
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    EXPECT_EQ(tcl.EvalInteger(nested(CTcl80::kMaxDepth - 1, "(", ")")), 1);
    // An even number of "!" turns 1 back into 1, so this expectation holds only while kMaxDepth is
    // even.
    EXPECT_EQ(tcl.EvalInteger(nested(CTcl80::kMaxDepth - 2, "!", "")), 1);
    EXPECT_EQ(tcl.EvalInteger(nested(CTcl80::kMaxDepth, "(", ")")), 1);
    // The limit itself is still accepted and one level more is not, for parentheses and for signs
    // alike.
    EXPECT_EQ(tcl.Evaluate(nested(CTcl80::kMaxDepth + 1, "(", ")")).nStatus, Status::TooDeep);
    EXPECT_EQ(tcl.Evaluate(nested(CTcl80::kMaxDepth + 1, "-", "")).nStatus, Status::TooDeep);
    // Far beyond the limit the answer must still be a status, not an exhausted call stack.
    EXPECT_EQ(tcl.Evaluate(nested(100000, "(", ")")).nStatus, Status::TooDeep);
    EXPECT_EQ(tcl.Evaluate(nested(100000, "!", "")).nStatus, Status::TooDeep);
    EXPECT_EQ(tcl.Evaluate(nested(100000, "-", "")).nStatus, Status::TooDeep);
    // Long flat chains are not nesting.
    std::string chain = "1";
    for (int i = 0; i < 10000; ++i) chain += "+1";
    EXPECT_EQ(tcl.EvalInteger(chain), 10001);
}

TEST(Tcl80Test, ReadsOnlyTheGivenText) {
    // A view into a longer buffer: nothing past its end is read.
    const std::string buffer = "1+2\"tail";
    CTcl80 tcl;
    // The byte after the view is a quote. Reading on would open a text that is not closed and give
    // 0 instead of 3; the next check takes the quote in and expects just that rejection.
    EXPECT_EQ(tcl.EvalInteger(std::string_view(buffer).substr(0, 3)), 3);
    EXPECT_EQ(tcl.Evaluate(std::string_view(buffer).substr(0, 4)).nStatus, Status::Syntax);
}

}  // namespace

namespace {

// Offsets count bytes from 0. In "1 &&& (" the first two ampersands form a token at 2, so the
// third one, at 4, is the bad one. Where the text ends too early the offset is its length, as 3
// for "(((".
struct SyntaxCase {
    const char* strExpression;
    Status nStatus;
    std::size_t nOffset;  // of the rejecting token
};

// The grammar alone: values never matter, only what the text gets wrong.
const SyntaxCase kSyntaxCases[] = {
    {"1==1", Status::Ok, 0},
    {"\"a\"+1", Status::Ok, 0},  // a text in arithmetic: rejected on values only
    {"1/0", Status::Ok, 0},
    {"!(1>2) || -3 % 2", Status::Ok, 0},
    {"", Status::Syntax, 0},
    {"(((", Status::Syntax, 3},
    {"garbage words", Status::BareWord, 0},
    {"1 &&& (", Status::Syntax, 4},
    {"1 = 2", Status::Syntax, 2},
    {"(1))", Status::Syntax, 3},
    {"1 == \"open", Status::Syntax, 5},
    {"2 3", Status::Syntax, 2},
    {"1 + ", Status::Syntax, 4},
};

TEST(Tcl80Test, CheckSyntaxFindsTheFirstBadToken) {
    for (const SyntaxCase& c : kSyntaxCases) {
        // No row expects 99, so a rejection that leaves the offset unset fails the comparison.
        std::size_t nOffset = 99;
        EXPECT_EQ(CTcl80::CheckSyntax(c.strExpression, nOffset), c.nStatus) << c.strExpression;
        if (c.nStatus != Status::Ok) {
            EXPECT_EQ(nOffset, c.nOffset) << c.strExpression;
        }
    }
    std::size_t nOffset = 0;
    // The text never closes its parentheses, which for "(((" is a Syntax error at the end; here
    // the depth limit has to be met first.
    EXPECT_EQ(CTcl80::CheckSyntax(std::string(100000, '('), nOffset), Status::TooDeep);
}

}  // namespace
