#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// An operand: a number (integer or real) or a text. Numbers that came from the
// text keep their spelling for byte-wise comparison with a non-numeric text.
// Trivial on purpose: the evaluator's stacks are left uninitialised.
struct CExprOperand {
    enum Kind : unsigned char { Int, Real, Str };
    Kind nKind;
    std::size_t nLen;   // length of pText; 0 for a computed number
    const char* pText;  // spelling (numbers from the text) or content (texts)
    union {
        std::int64_t n;
        double d;
    };

    bool IsNumber() const { return nKind != Str; }
    double AsReal() const { return nKind == Int ? static_cast<double>(n) : d; }
    std::string_view Text() const { return std::string_view(pText, nLen); }
    void SetInt(std::int64_t value) {
        nKind = Int;
        nLen = 0;
        n = value;
    }
    void SetReal(double value) {
        nKind = Real;
        nLen = 0;
        d = value;
    }
};

struct CExprToken;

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

    // Binary operators first (their precedence is in kPrecedence), then the
    // entries that only live on the operator stack.
    enum class Op : unsigned char {
        Mul,
        Div,
        Mod,
        Add,
        Sub,
        Lt,
        Gt,
        Le,
        Ge,
        Eq,
        Ne,
        And,
        Or,
        Not,
        Neg,
        Pos,
        LParen
    };

    enum class Tok : unsigned char { End, Number, String, LParen, RParen, Operator, Bad };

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

    // Tokens read beforehand: the evaluation of the text they were read from
    // (Tokenize), with the same outcome in every case.
    Result Evaluate(const CExprToken* pTokens, std::size_t nTokens) const;
    int EvalCondition(const CExprToken* pTokens, std::size_t nTokens) const;
    // The tokens of the text, appended; false when the text holds a token
    // that rejects it (a bare word, a lone "=", an unclosed quote...). The
    // tokens point into the text, which must outlive them.
    static bool Tokenize(std::string_view strText, std::vector<CExprToken>& tokens);
    // True when the whole text is one number token (no sign), read into `token`.
    static bool ReadNumberToken(std::string_view strText, CExprToken& token);
    // The token of a double-quoted text with this content (which holds no
    // double quote): a number when the content is one.
    static void QuotedToken(std::string_view strContent, CExprToken& token);
    // How a comparison operator orders two operands: negative, zero or
    // positive, numerically when both are numbers and byte-wise otherwise.
    static int CompareOperands(const CExprOperand& a, const CExprOperand& b);
};

struct CExprToken {
    CTcl80::Tok nTok = CTcl80::Tok::End;
    CTcl80::Op nOp = CTcl80::Op::Mul;                 // Operator
    CTcl80::Status nStatus = CTcl80::Status::Syntax;  // Bad
    CExprOperand value{};                             // Number, String
};
