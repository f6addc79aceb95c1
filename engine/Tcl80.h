#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The expression interpreter the engine hands conditions, date parts and
// arithmetic to. Own code: a tokenizer and a precedence-climbing evaluator
// over the text itself, with no state between calls and no heap use.
//
// Tokens: decimal integers, decimal reals (digits with a '.' and an optional
// exponent), double-quoted strings (to the next quote, no escapes), unary
// - + !, binary * / % + - < > <= >= == != && ||, parentheses. Blanks (space,
// tab, CR, LF) separate tokens. Precedence, high to low: unary; * / %; + -;
// < > <= >=; == !=; &&; ||; binary operators are left-associative.
// A quoted string whose whole content is a decimal number (optionally signed)
// counts as that number. Comparisons are numeric when both sides are
// numbers, otherwise byte-wise on the texts. && and || take numbers, give 1
// or 0 and short-circuit. Integers are 64-bit; / and % on integers are floor
// division and floor modulo; an integer result that would overflow becomes a
// real. Division by zero, a bare word, a syntax error, a string where a
// number is needed, a non-finite real or nesting deeper than kMaxDepth
// rejects the whole expression.
class CTcl80 {
  public:
    enum class Status {
        Ok,
        Syntax,    // unexpected or missing token, unclosed quote, empty text
        BareWord,  // a word that is neither a number nor a quoted text
        DivideByZero,
        NotANumber,  // a string used in arithmetic or logic, or as the result
        NotFinite,   // a real overflowed to infinity
        TooDeep,     // more than kMaxDepth open parentheses and unary operators at once,
                     // or more pending operands than the evaluator holds (256)
    };

    struct Result {
        Status nStatus = Status::Syntax;
        bool bReal = false;  // the value is a real (dValue) rather than an integer
        std::int64_t nValue = 0;
        double dValue = 0.0;
        bool IsOk() const { return nStatus == Status::Ok; }
    };

    static constexpr int kMaxDepth = 200;

    // The whole evaluation with its outcome; the three calls below read it.
    Result Evaluate(std::string_view strExpression) const;

    // Reads the expression with the same grammar without computing anything:
    // Ok when some values could make it evaluate, otherwise what rejects it
    // on any values (Syntax, BareWord, TooDeep, NotFinite) and in nOffset the
    // byte where the rejecting token begins (the length when one is missing).
    static Status CheckSyntax(std::string_view strExpression, std::size_t& nOffset);

    // The value as an integer (a real cut toward zero, saturated to the 32-bit
    // range); 0 when rejected.
    int EvalInteger(std::string_view strExpression) const;
    // The value as a double; 0.0 when rejected.
    double EvalReal(std::string_view strExpression) const;
    // As EvalInteger; a condition holds only when this gives exactly 1.
    int EvalCondition(std::string_view strExpression) const;
};
