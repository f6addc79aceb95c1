/*
 * Evaluates arithmetic, comparison and logic expressions, given as text or as tokens read
 * beforehand, to a 64-bit integer or a double with a status. Both lexers offer the same Next() and
 * token fields, so one Evaluator template serves either; it pulls a token at a time and works on a
 * value stack and an operator stack. Next() writes an operand straight into the free slot above
 * the value stack. Operands read from a text point into it, so the text must outlive them and the
 * tokens that hold them. Each evaluation builds its own evaluator, so nothing carries over between
 * calls.
 */
#include "engine/Tcl80.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Status = CTcl80::Status;
using Op = CTcl80::Op;
using Tok = CTcl80::Tok;
using Operand = CExprOperand;

// Precedence, higher binds tighter; 0: not a binary operator.
constexpr unsigned char kPrecedence[] = {
    /* Mul */ 6, /* Div */ 6, /* Mod */ 6, /* Add */ 5, /* Sub */ 5,
    /* Lt */ 4,  /* Gt */ 4,  /* Le */ 4,  /* Ge */ 4,  /* Eq */ 3,  /* Ne */ 3,
    /* And */ 2, /* Or */ 1,  /* Not */ 0, /* Neg */ 0, /* Pos */ 0, /* LParen */ 0,
};

inline bool IsDigit(char c) {
    // A character below '0' wraps to a large unsigned value, so one comparison tests both ends of
    // the range.
    return static_cast<unsigned char>(c - '0') < 10;
}

// Adds the digits at q to mantissa; gives where they end.
inline const char* ReadDigits(const char* q, const char* end, std::uint64_t& mantissa) {
    unsigned d;
    while (q < end && (d = static_cast<unsigned char>(*q) - unsigned('0')) < 10) {
        // From 20 digits on this can wrap modulo 2^64 without notice, so ReadNumber counts the
        // digits and uses the mantissa only when the count rules that out.
        mantissa = mantissa * 10 + d;
        ++q;
    }
    return q;
}

// Indexed by the number of digits after the point, which is at most 15 where the table is used.
// 10^22 is the largest power of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the decimal number (integer or real, no sign) at the start of
// [p, end) into out; gives its length, 0 when there is none, and sets
// bFinite to false when a real overflows.
std::size_t ReadNumber(const char* p, const char* end, Operand& out, bool& bFinite) {
    bFinite = true;
    const char* q = p;
    std::uint64_t mantissa = 0;
    q = ReadDigits(q, end, mantissa);
    std::size_t nWhole = static_cast<std::size_t>(q - p);
    if (q == end || *q != '.') {
        if (nWhole == 0)
            return 0;
        // Eighteen digits give at most 10^18 - 1, below the signed limit of about 9.22 * 10^18.
        // Longer ones go through from_chars, which reports overflow: 9223372036854775807 is still
        // an integer, 9223372036854775808 is not.
        if (nWhole <= 18) {  // cannot have wrapped
            out.SetInt(static_cast<std::int64_t>(mantissa));
            return nWhole;
        }
        std::int64_t n = 0;
        if (std::from_chars(p, q, n).ec == std::errc()) {
            out.SetInt(n);
            return nWhole;
        }
        // Too large for 64 bits: carried on as a real.
        double d = 0.0;
        std::from_chars(p, q, d);
        out.SetReal(d);
        bFinite = std::isfinite(d);
        return nWhole;
    }
    // The mantissa runs on across the point: 12.5 leaves 125 with one fraction digit, and 125 / 10
    // gives 12.5 below. Either side may be empty, so .5 and 5. are both numbers.
    const char* f = ++q;
    q = ReadDigits(q, end, mantissa);
    std::size_t nFraction = static_cast<std::size_t>(q - f);
    if (nWhole == 0 && nFraction == 0)
        return 0;  // a lone "."
    bool bExponent = false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        const char* ed = e;
        while (ed < end && IsDigit(*ed)) ++ed;
        // An exponent counts only with at least one digit. Otherwise q stays before the letter, so
        // 2.0e+ reads as 2.0 and leaves e+ for the next token.
        if (ed > e) {
            q = ed;
            bExponent = true;
        }
    }
    // Up to 15 digits are exact, and so is 10^k for k <= 22: one division
    // then gives the correctly rounded value.
    if (!bExponent && nWhole + nFraction <= 15) {
        out.SetReal(static_cast<double>(mantissa) / kPowersOfTen[nFraction]);
        return static_cast<std::size_t>(q - p);
    }
    double d = 0.0;
    auto r = std::from_chars(p, q, d);
    bFinite = r.ec == std::errc() && std::isfinite(d);
    out.SetReal(d);
    return static_cast<std::size_t>(q - p);
}

// A quoted text whose whole content is a (signed) decimal number is that number.
void ClassifyText(const char* p, std::size_t len, Operand& out) {
    // Set up as a text first, so that each early return leaves a complete text operand. A number
    // found later changes only the kind and the value: the characters and length stay, because
    // TextOf needs them when the operand is compared with a text.
    out.nKind = Operand::Str;
    out.pText = p;
    out.nLen = len;
    if (len == 0)
        return;
    const char* end = p + len;
    char c = *p;
    if (!IsDigit(c) && c != '.' && c != '-' && c != '+')
        return;
    bool bNegative = c == '-';
    if (c == '-' || c == '+')
        ++p;
    Operand num;
    bool bFinite = true;
    std::size_t nRead = ReadNumber(p, end, num, bFinite);
    // The number must reach the very end of the content: "12" and "-3.5" are numbers, while "12
    // kg", "1.2.3" and "--5" stay texts.
    if (nRead == 0 || p + nRead != end || !bFinite)
        return;  // stays a text
    out.nKind = num.nKind;
    if (num.nKind == Operand::Int) {
        out.n = bNegative ? -num.n : num.n;  // magnitude is at most INT64_MAX: no overflow
    } else {
        out.d = bNegative ? -num.d : num.d;
    }
}

// The text of an operand for byte-wise comparison; computed numbers are
// written into buf.
std::string_view TextOf(const Operand& v, char (&buf)[40]) {
    // A length other than 0 marks a number that still has its source spelling, so 05 compared with
    // a text takes part as 05, not as 5.
    if (v.nKind == Operand::Str || v.nLen != 0)
        return v.Text();
    std::to_chars_result r;
    if (v.nKind == Operand::Int) {
        r = std::to_chars(buf, buf + sizeof buf, v.n);
    } else {
        // Two bytes are held back for the ".0" that may follow. 2.0 is written as "2" and gets it;
        // 1e+20 already shows an exponent and does not.
        r = std::to_chars(buf, buf + sizeof buf - 2, v.d);
        // A real keeps a visible fraction, as "2.0".
        if (std::memchr(buf, '.', r.ptr - buf) == nullptr &&
            std::memchr(buf, 'e', r.ptr - buf) == nullptr) {
            *r.ptr++ = '.';
            *r.ptr++ = '0';
        }
    }
    return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

int CompareBytes(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    // memcmp compares unsigned bytes, so bytes from 0x80 up sort after ASCII. It is not called for
    // a length of 0, since an empty view may hold a null pointer.
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c;
    // One text is the beginning of the other here: the shorter sorts first, as "ab" before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Compares by value only when both sides are numbers. Two integers are compared as integers,
// because doubles would merge neighbours above 2^53. As soon as one side is a text, both are
// compared as bytes: 10 against "9a" is less, since '1' comes before '9'.
int Compare(const Operand& a, const Operand& b) {
    if (a.IsNumber() && b.IsNumber()) {
        if (a.nKind == Operand::Int && b.nKind == Operand::Int)
            return a.n < b.n ? -1 : (a.n > b.n ? 1 : 0);
        double x = a.AsReal();
        double y = b.AsReal();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    char bufA[40];
    char bufB[40];
    return CompareBytes(TextOf(a, bufA), TextOf(b, bufB));
}

// Reads tokens from the text itself.
class CTextLexer {
  public:
    explicit CTextLexer(std::string_view text)
        : m_p(text.data()), m_end(text.data() + text.size()), m_pToken(text.data()) {}
    bool AtEnd() const { return m_p == m_end; }

    // Reads the next token into m_tok, and m_op or `slot`.
    void Next(Operand& slot) {
        const char* p = m_p;
        // Blanks continue this loop and every other case returns, so m_pToken ends up on the first
        // byte of the token, or on the end of the text.
        for (;; ++p) {
            m_pToken = p;
            if (p == m_end) {
                m_p = p;
                m_tok = Tok::End;
                return;
            }
            char c = *p;
            // Reads as 0 at the end of the text, so a final < or ! is taken as the one-character
            // operator without reading past the end.
            char c2 = p + 1 < m_end ? p[1] : '\0';
            // Holds for the operator cases, which then set only m_op and m_p; the other cases
            // overwrite it.
            m_tok = Tok::Operator;
            switch (c) {
                case ' ':
                case '\t':
                case '\n':
                case '\v':
                case '\f':
                case '\r':
                    continue;
                case '0':
                case '1':
                case '2':
                case '3':
                case '4':
                case '5':
                case '6':
                case '7':
                case '8':
                case '9':
                case '.': {
                    Operand& value = slot;
                    bool bFinite = true;
                    std::size_t len = ReadNumber(p, m_end, value, bFinite);
                    m_p = p + len;
                    if (len == 0)
                        return Bad(Status::Syntax);
                    if (!bFinite)
                        return Bad(Status::NotFinite);
                    value.pText = p;
                    value.nLen = len;
                    m_tok = Tok::Number;
                    return;
                }
                case '"': {
                    const char* start = p + 1;
                    // The content runs to the next quote. There is no escape, so a text read here
                    // cannot contain a quote itself.
                    const void* close =
                        std::memchr(start, '"', static_cast<std::size_t>(m_end - start));
                    if (close == nullptr)
                        return Bad(Status::Syntax);
                    const char* q = static_cast<const char*>(close);
                    ClassifyText(start, static_cast<std::size_t>(q - start), slot);
                    m_p = q + 1;
                    m_tok = Tok::String;
                    return;
                }
                case '(':
                    m_tok = Tok::LParen;
                    m_p = p + 1;
                    return;
                case ')':
                    m_tok = Tok::RParen;
                    m_p = p + 1;
                    return;
                case '*':
                    m_op = Op::Mul;
                    m_p = p + 1;
                    return;
                case '/':
                    m_op = Op::Div;
                    m_p = p + 1;
                    return;
                case '%':
                    m_op = Op::Mod;
                    m_p = p + 1;
                    return;
                case '+':
                    m_op = Op::Add;
                    m_p = p + 1;
                    return;
                case '-':
                    m_op = Op::Sub;
                    m_p = p + 1;
                    return;
                case '<':
                    if (c2 == '=') {
                        m_op = Op::Le;
                        m_p = p + 2;
                    } else {
                        m_op = Op::Lt;
                        m_p = p + 1;
                    }
                    return;
                case '>':
                    if (c2 == '=') {
                        m_op = Op::Ge;
                        m_p = p + 2;
                    } else {
                        m_op = Op::Gt;
                        m_p = p + 1;
                    }
                    return;
                case '=':
                    if (c2 == '=') {
                        m_op = Op::Eq;
                        m_p = p + 2;
                        return;
                    }
                    return Bad(Status::Syntax);
                case '!':
                    if (c2 == '=') {
                        m_op = Op::Ne;
                        m_p = p + 2;
                    } else {
                        m_op = Op::Not;
                        m_p = p + 1;
                    }
                    return;
                case '&':
                    if (c2 == '&') {
                        m_op = Op::And;
                        m_p = p + 2;
                        return;
                    }
                    return Bad(Status::Syntax);
                case '|':
                    if (c2 == '|') {
                        m_op = Op::Or;
                        m_p = p + 2;
                        return;
                    }
                    return Bad(Status::Syntax);
                default: {
                    unsigned char u = static_cast<unsigned char>(c);
                    // Letters, the underscore and every byte from 0x80 up, where Windows-1256 has
                    // its Arabic letters, count as the start of an unquoted word. That gets a
                    // status of its own, so a caller can tell it from a stray sign such as #.
                    bool bWord =
                        (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
                    return Bad(bWord ? Status::BareWord : Status::Syntax);
                }
            }
        }
    }

    void Bad(Status status) {
        m_tok = Tok::Bad;
        m_status = status;
    }

    const char* m_p;
    const char* m_end;
    const char* m_pToken;  // where the current token begins
    Tok m_tok = Tok::End;
    Op m_op = Op::Mul;
    Status m_status = Status::Syntax;
};

// Hands out tokens read beforehand.
class CTokenLexer {
  public:
    CTokenLexer(const CExprToken* pTokens, std::size_t nTokens)
        : m_p(pTokens), m_end(pTokens + nTokens) {}

    // Copies only the field that goes with the token's kind, so m_op and m_status may hold older
    // values after other tokens. Past the last token it gives End however often it is called, so
    // the list needs no End of its own.
    void Next(Operand& slot) {
        if (m_p == m_end) {
            m_tok = Tok::End;
            return;
        }
        const CExprToken& token = *m_p++;
        m_tok = token.nTok;
        if (m_tok == Tok::Operator)
            m_op = token.nOp;
        else if (m_tok == Tok::Number || m_tok == Tok::String)
            slot = token.value;
        else if (m_tok == Tok::Bad)
            m_status = token.nStatus;
    }

    const CExprToken* m_p;
    const CExprToken* m_end;
    Tok m_tok = Tok::End;
    Op m_op = Op::Mul;
    Status m_status = Status::Syntax;
};

// An operator-precedence evaluator over two fixed stacks. An operand is
// pushed; a binary operator first reduces the pending ones that bind at
// least as tightly (left associativity); unary operators apply as soon as
// their operand is complete. For && and || whose left side already decides,
// everything up to the operator's own reduction is parsed but not computed,
// so errors there (division by zero, texts in arithmetic) do not count.
template <class TLexer>
class Evaluator {
  public:
    explicit Evaluator(TLexer lexer) : m_lex(lexer) {}

    CTcl80::Result Run() {
        CTcl80::Result result;
        if (!Parse()) {
            result.nStatus = m_status;
            return result;
        }
        // A successful parse leaves exactly one value. It must be a number, and a quoted text that
        // reads as one qualifies: "5" alone gives 5, "abc" alone gives NotANumber.
        const Operand& v = m_values[0];
        if (!v.IsNumber()) {
            result.nStatus = Status::NotANumber;
            return result;
        }
        result.nStatus = Status::Ok;
        result.bReal = v.nKind == Operand::Real;
        if (result.bReal) {
            result.dValue = v.d;
        } else {
            result.nValue = v.n;
        }
        return result;
    }

    // The grammar alone (text lexer only): with every computation skipped from
    // the start, only what the text itself gets wrong can reject it. nOffset:
    // where the token that rejected it begins (the length when one is missing).
    CTcl80::Status Check(std::size_t& nOffset) {
        const char* pBegin = m_lex.m_p;
        // Only an && or || that decided switches skipping off, and none can decide while it is on,
        // so it stays on to the end. The text 1 + ) is then rejected at its third token, and
        // nOffset becomes 4.
        m_bSkip = true;
        const CTcl80::Status status = Parse() ? Status::Ok : m_status;
        nOffset = status == Status::Ok ? 0 : static_cast<std::size_t>(m_lex.m_pToken - pBegin);
        return status;
    }

  private:
    struct Pending {
        Op op;
        bool bDecides;  // && or || whose left side decided: its right side is skipped
    };

    // Parentheses and unary operators count toward the depth. Binary
    // operators wait at most one per precedence level inside each open
    // parenthesis; more pending work than the stacks hold counts as too deep.
    static constexpr int kValueCapacity = 256;
    // Depth limits the parentheses and unary operators to kMaxDepth, and each waiting binary
    // operator has its left operand on the value stack, so there are at most kValueCapacity of
    // them. Together they fit, which is why pushes to m_ops need no bounds test. Raising a limit
    // in one place only would break this.
    static constexpr int kOpCapacity = CTcl80::kMaxDepth + kValueCapacity;

    bool Fail(Status status) {
        m_status = status;
        return false;
    }

    // Alternates between two states: waiting for an operand, where + - ! and ( are prefixes, and
    // having one, where only ), a binary operator or the end fits. The state alone tells a sign
    // from a subtraction: 3 - -2 pushes Sub, then Neg, and gives 5. A prefix continues the loop
    // and so stays in the first state.
    __attribute__((flatten)) bool Parse() {
        Next();
        for (;;) {
            // An operand, with the unary operators and parentheses before it.
            switch (m_lex.m_tok) {
                case Tok::Number:
                case Tok::String:
                    // With a full stack the lexer has put this operand into the spare last slot of
                    // m_values. It must be refused before another Next() would write past the
                    // array.
                    if (m_nValues == kValueCapacity)
                        return Fail(Status::TooDeep);
                    ++m_nValues;  // Next() read it into the free slot
                    Next();
                    if (!ApplyUnaries())
                        return false;
                    break;
                case Tok::LParen:
                    if (!PushNesting(Op::LParen))
                        return false;
                    Next();
                    continue;
                case Tok::Operator:
                    if (m_lex.m_op == Op::Sub || m_lex.m_op == Op::Add || m_lex.m_op == Op::Not) {
                        if (!PushNesting(m_lex.m_op == Op::Sub
                                             ? Op::Neg
                                             : (m_lex.m_op == Op::Add ? Op::Pos : Op::Not)))
                            return false;
                        Next();
                        continue;
                    }
                    return Fail(Status::Syntax);
                case Tok::Bad:
                    return Fail(m_lex.m_status);
                default:
                    return Fail(Status::Syntax);
            }
            // After an operand: closing parentheses, then a binary operator or the end.
            while (m_lex.m_tok == Tok::RParen) {
                // Brings the group down to one value and stops at its "(". That is then popped,
                // and the unary operators waiting before it are applied to the result: in -(1 + 2)
                // the sum 3 becomes -3.
                if (!Reduce(0))
                    return false;
                if (m_nOps == 0 || m_ops[m_nOps - 1].op != Op::LParen)
                    return Fail(Status::Syntax);
                --m_nOps;
                --m_nDepth;
                Next();
                if (!ApplyUnaries())
                    return false;
            }
            if (m_lex.m_tok == Tok::End) {
                if (!Reduce(0))
                    return false;
                return m_nOps == 0 ? true : Fail(Status::Syntax);  // an unclosed "("
            }
            if (m_lex.m_tok == Tok::Bad)
                return Fail(m_lex.m_status);
            // Turns away a second operand, as in 1 2, and also ! between operands, whose
            // precedence is 0.
            if (m_lex.m_tok != Tok::Operator || kPrecedence[static_cast<int>(m_lex.m_op)] == 0)
                return Fail(Status::Syntax);
            Op op = m_lex.m_op;
            // Must come before the truth test below, so that && and || see their whole left side:
            // in 1 + 1 == 2 && 0 the sum and the comparison are done first.
            if (!Reduce(kPrecedence[static_cast<int>(op)]))
                return false;
            bool bDecides = false;
            // In 0 && 1 / 0 the 0 decides, so m_bSkip goes on, the division is popped without
            // being computed, and reducing && switches skipping off and gives 0. An && or || met
            // while skipping never decides, so only the operator that began the skipping ends it.
            if ((op == Op::And || op == Op::Or) && !m_bSkip) {
                bool bTruth = false;
                if (!Truth(m_values[m_nValues - 1], bTruth))
                    return false;
                bDecides = op == Op::And ? !bTruth : bTruth;
                m_bSkip = bDecides;
            }
            m_ops[m_nOps++] = Pending{op, bDecides};
            Next();
        }
    }

    bool PushNesting(Op op) {
        // Counts only what is pushed here; closing a parenthesis and applying a unary operator
        // each take one off again. It limits nesting, not the length of an expression.
        if (++m_nDepth > CTcl80::kMaxDepth)
            return Fail(Status::TooDeep);
        m_ops[m_nOps++] = Pending{op, false};
        return true;
    }

    // Takes unary operators off from the top, so the one nearest the operand comes first: -!0
    // makes 0 into 1 and then -1. They are applied before the next binary operator is looked at,
    // so they bind tighter than all of those: -2 * 3 is (-2) * 3.
    bool ApplyUnaries() {
        while (m_nOps > 0) {
            Op op = m_ops[m_nOps - 1].op;
            if (op != Op::Neg && op != Op::Pos && op != Op::Not)
                return true;
            --m_nOps;
            --m_nDepth;
            if (!m_bSkip && !ApplyUnary(op, m_values[m_nValues - 1]))
                return false;
        }
        return true;
    }

    // Applies the pending binary operators that bind at least as tightly as
    // nMinPrec, down to the nearest "(".
    bool Reduce(int nMinPrec) {
        while (m_nOps > 0) {
            const Pending pending = m_ops[m_nOps - 1];
            int prec = kPrecedence[static_cast<int>(pending.op)];
            // Equal precedence does not stop the loop, which makes operators group from the left:
            // in 8 - 3 - 2 the second minus first reduces 8 - 3 to 5, and the result is 3.
            if (prec == 0 || prec < nMinPrec)
                return true;
            --m_nOps;
            // The result replaces lhs, which becomes the top of the stack. rhs can still be read
            // after the pop, because its slot is not written again before the next Next().
            Operand& lhs = m_values[m_nValues - 2];
            const Operand& rhs = m_values[m_nValues - 1];
            --m_nValues;
            if (pending.bDecides) {
                m_bSkip = false;
                // lhs still holds the left side as it was, such as 5 in 5 || 0, so the result is
                // set to a plain 1 or 0.
                lhs.SetInt(pending.op == Op::Or ? 1 : 0);
                continue;
            }
            // A skipped operator still gives up one value, so the stacks keep their shape; the
            // value left in lhs is not used.
            if (m_bSkip)
                continue;
            if (pending.op == Op::And || pending.op == Op::Or) {
                bool bTruth = false;  // the left side was checked and did not decide
                if (!Truth(rhs, bTruth))
                    return false;
                // The left side is known not to decide, so the right side alone gives the result,
                // brought to 0 or 1: 1 && 5 is 1.
                lhs.SetInt(bTruth ? 1 : 0);
                continue;
            }
            if (!ApplyBinary(pending.op, lhs, rhs))
                return false;
        }
        return true;
    }

    void Next() { m_lex.Next(m_values[m_nValues]); }

    bool Truth(const Operand& v, bool& bTruth) {
        if (!v.IsNumber())
            return Fail(Status::NotANumber);
        bTruth = v.nKind == Operand::Int ? v.n != 0 : v.d != 0.0;
        return true;
    }

    // The way by which computed reals are stored: an overflow such as 1.0e308 * 10 ends the
    // evaluation with NotFinite instead of carrying an infinity on.
    bool MakeReal(double d, Operand& out) {
        if (!std::isfinite(d))
            return Fail(Status::NotFinite);
        out.SetReal(d);
        return true;
    }

    bool ApplyUnary(Op op, Operand& v) {
        if (!v.IsNumber())
            return Fail(Status::NotANumber);
        if (op == Op::Not) {
            bool bTruth = v.nKind == Operand::Int ? v.n != 0 : v.d != 0.0;
            v.SetInt(bTruth ? 0 : 1);
            return true;
        }
        // Without this, TextOf would hand out the old spelling, and -05 compared with a text would
        // take part as 05 instead of -5.
        v.nLen = 0;  // no longer spelled as in the text
        if (op == Op::Pos)
            return true;
        if (v.nKind == Operand::Real) {
            v.d = -v.d;
        } else if (v.n == std::numeric_limits<std::int64_t>::min()) {
            // The smallest integer has no positive counterpart in 64 bits. -9223372036854775807 -
            // 1 reaches it, and negating that gives 2^63 as a real.
            return MakeReal(-static_cast<double>(v.n), v);
        } else {
            v.n = -v.n;
        }
        return true;
    }

    // Stores the result in a, which is also the left operand, so both values must be read before
    // it is written. Comparisons take numbers and texts and give 1 or 0; arithmetic refuses a text
    // with NotANumber.
    bool ApplyBinary(Op op, Operand& a, const Operand& b) {
        switch (op) {
            case Op::Lt:
                a.SetInt(Compare(a, b) < 0);
                return true;
            case Op::Gt:
                a.SetInt(Compare(a, b) > 0);
                return true;
            case Op::Le:
                a.SetInt(Compare(a, b) <= 0);
                return true;
            case Op::Ge:
                a.SetInt(Compare(a, b) >= 0);
                return true;
            case Op::Eq:
                a.SetInt(Compare(a, b) == 0);
                return true;
            case Op::Ne:
                a.SetInt(Compare(a, b) != 0);
                return true;
            default:
                break;
        }
        if (!a.IsNumber() || !b.IsNumber())
            return Fail(Status::NotANumber);
        // Two integers stay in integer arithmetic, one real is enough to leave it: 7 / 2 is 3, 7 /
        // 2.0 is 3.5.
        if (a.nKind == Operand::Int && b.nKind == Operand::Int)
            return IntegerArithmetic(op, a, b.n);
        double x = a.AsReal();
        double y = b.AsReal();
        switch (op) {
            case Op::Add:
                return MakeReal(x + y, a);
            case Op::Sub:
                return MakeReal(x - y, a);
            case Op::Mul:
                return MakeReal(x * y, a);
            case Op::Div:
                if (y == 0.0)
                    return Fail(Status::DivideByZero);
                return MakeReal(x / y, a);
            case Op::Mod: {
                if (y == 0.0)
                    return Fail(Status::DivideByZero);
                double r = std::fmod(x, y);
                // fmod gives the sign of the dividend, while the result here takes that of the
                // divisor: for -7.5 % 2.0 it returns -1.5, and adding 2.0 gives 0.5.
                if (r != 0.0 && ((r < 0.0) != (y < 0.0)))
                    r += y;
                return MakeReal(r, a);
            }
            default:
                return Fail(Status::Syntax);
        }
    }

    // Sums, differences and products that do not fit 64 bits are computed again as doubles, so
    // 9223372036854775807 + 1 gives a real near 9.22e18 and not a wrapped negative number.
    bool IntegerArithmetic(Op op, Operand& a, std::int64_t y) {
        std::int64_t x = a.n;
        std::int64_t r = 0;
        switch (op) {
            case Op::Add:
                if (__builtin_add_overflow(x, y, &r))
                    return MakeReal(double(x) + double(y), a);
                break;
            case Op::Sub:
                if (__builtin_sub_overflow(x, y, &r))
                    return MakeReal(double(x) - double(y), a);
                break;
            case Op::Mul:
                if (__builtin_mul_overflow(x, y, &r))
                    return MakeReal(double(x) * double(y), a);
                break;
            case Op::Div:
                if (y == 0)
                    return Fail(Status::DivideByZero);
                // Handled apart because the smallest integer divided by -1 overflows, which is
                // undefined in C++. That one case becomes a real; the others are a plain negation.
                if (y == -1) {
                    if (x == std::numeric_limits<std::int64_t>::min())
                        return MakeReal(-double(x), a);
                    r = -x;
                    break;
                }
                r = x / y;
                // C++ rounds toward zero, this division rounds down: -7 / 2 gives -3 with a
                // remainder, the signs differ, and the result is -4.
                if (x % y != 0 && ((x < 0) != (y < 0)))
                    --r;
                break;
            case Op::Mod:
                if (y == 0)
                    return Fail(Status::DivideByZero);
                // The remainder is 0 for every x, and x % -1 would be undefined for the smallest
                // integer.
                if (y == -1) {
                    r = 0;
                    break;
                }
                r = x % y;
                // Keeps the remainder in step with the division above: -7 % 2 starts as -1 and
                // becomes 1, and -4 * 2 + 1 is -7 again.
                if (r != 0 && ((r < 0) != (y < 0)))
                    r += y;
                break;
            default:
                return Fail(Status::Syntax);
        }
        a.SetInt(r);
        return true;
    }

    TLexer m_lex;
    bool m_bSkip = false;
    Status m_status = Status::Syntax;
    int m_nDepth = 0;
    int m_nValues = 0;
    int m_nOps = 0;
    Operand m_values[kValueCapacity + 1];  // left uninitialised: only pushed entries are read
    Pending m_ops[kOpCapacity];
};

// Narrows a result to int. A failed evaluation gives 0, which callers cannot tell from a real 0;
// whoever needs the reason must use Evaluate. Reals lose their fraction toward zero, so -2.9 gives
// -2.
int Saturate(const CTcl80::Result& r) {
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    if (!r.IsOk())
        return 0;
    if (r.bReal) {
        double d = std::trunc(r.dValue);
        // The limits are tested before the cast, because converting a double outside the range of
        // int is undefined.
        if (d <= double(kMin))
            return int(kMin);
        if (d >= double(kMax))
            return int(kMax);
        return int(d);
    }
    // Clamping keeps a large value nonzero: 4294967296 gives 2147483647, where keeping only its
    // low 32 bits would give 0 and turn a true condition false.
    return int(r.nValue < kMin ? kMin : (r.nValue > kMax ? kMax : r.nValue));
}

}  // namespace

CTcl80::Result CTcl80::Evaluate(std::string_view strExpression) const {
    return Evaluator<CTextLexer>(CTextLexer(strExpression)).Run();
}

// Accepts what is well formed even if it cannot be computed: 1 / 0 and "a" + 1 are Ok here, though
// Evaluate fails on both.
CTcl80::Status CTcl80::CheckSyntax(std::string_view strExpression, std::size_t& nOffset) {
    return Evaluator<CTextLexer>(CTextLexer(strExpression)).Check(nOffset);
}

int CTcl80::EvalInteger(std::string_view strExpression) const {
    return Saturate(Evaluate(strExpression));
}

// An integer result is widened to double, and a failed evaluation gives 0.0.
double CTcl80::EvalReal(std::string_view strExpression) const {
    Result r = Evaluate(strExpression);
    if (!r.IsOk())
        return 0.0;
    return r.bReal ? r.dValue : static_cast<double>(r.nValue);
}

int CTcl80::EvalCondition(std::string_view strExpression) const {
    return Saturate(Evaluate(strExpression));
}

CTcl80::Result CTcl80::Evaluate(const CExprToken* pTokens, std::size_t nTokens) const {
    return Evaluator<CTokenLexer>(CTokenLexer(pTokens, nTokens)).Run();
}

int CTcl80::EvalCondition(const CExprToken* pTokens, std::size_t nTokens) const {
    return Saturate(Evaluate(pTokens, nTokens));
}

// Appends to tokens without clearing it. End is not stored, since CTokenLexer supplies it; a bad
// token is stored before false is returned, so evaluating the list still meets it and its status.
// Operands in the tokens point into strText.
bool CTcl80::Tokenize(std::string_view strText, std::vector<CExprToken>& tokens) {
    CTextLexer lexer(strText);
    for (;;) {
        CExprToken token;
        lexer.Next(token.value);
        token.nTok = lexer.m_tok;
        token.nOp = lexer.m_op;
        token.nStatus = lexer.m_status;
        if (token.nTok == Tok::End)
            return true;
        tokens.push_back(token);
        if (token.nTok == Tok::Bad)
            return false;
    }
}

// Accepts only a text that is one unsigned number from first to last byte: "12" and ".5" pass,
// "-5", " 12" and "12 " do not. The token may have been changed even when the answer is false.
bool CTcl80::ReadNumberToken(std::string_view strText, CExprToken& token) {
    if (strText.empty() || !(IsDigit(strText.front()) || strText.front() == '.'))
        return false;
    CTextLexer lexer(strText);
    lexer.Next(token.value);
    token.nTok = lexer.m_tok;
    return token.nTok == Tok::Number && lexer.AtEnd();
}

// Takes the content without its quotes and classifies it as the lexer does, so 5 becomes a number
// here too. The content is not searched for quotes, so it may contain them, and the token points
// into it.
void CTcl80::QuotedToken(std::string_view strContent, CExprToken& token) {
    token.nTok = Tok::String;
    ClassifyText(strContent.data(), strContent.size(), token.value);
}

// Only the sign of the result has a meaning; for texts its size comes from memcmp.
int CTcl80::CompareOperands(const CExprOperand& a, const CExprOperand& b) {
    return Compare(a, b);
}
