#include "engine/Tcl80.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Status = CTcl80::Status;

enum class Op : unsigned char { Mul, Div, Mod, Add, Sub, Lt, Gt, Le, Ge, Eq, Ne, And, Or, Not, None };

// Binary precedence, higher binds tighter; 0 marks an operator that is not binary.
constexpr int kPrecedence[] = {
    /* Mul */ 6, /* Div */ 6, /* Mod */ 6, /* Add */ 5, /* Sub */ 5,
    /* Lt */ 4, /* Gt */ 4, /* Le */ 4, /* Ge */ 4, /* Eq */ 3, /* Ne */ 3,
    /* And */ 2, /* Or */ 1, /* Not */ 0, /* None */ 0,
};

enum class Tok : unsigned char { End, Number, String, LParen, RParen, Operator, Bad };

// An operand: a number (integer or real) or a text. Numbers that came from the
// text keep their spelling for byte-wise comparison with a non-numeric text.
struct Operand {
    enum Kind : unsigned char { Int, Real, Str } nKind = Int;
    std::int64_t n = 0;
    double d = 0.0;
    std::string_view s;  // spelling (numbers from the text) or content (texts)

    bool IsNumber() const { return nKind != Str; }
    double AsReal() const { return nKind == Int ? static_cast<double>(n) : d; }
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Length of the decimal number at the start of p (integer or real, no sign),
// 0 when there is none; bReal tells which.
std::size_t ScanNumber(const char* p, const char* end, bool& bReal) {
    const char* q = p;
    while (q < end && IsDigit(*q)) ++q;
    bool bDigits = q > p;
    bReal = false;
    if (q < end && *q == '.') {
        const char* f = q + 1;
        while (f < end && IsDigit(*f)) ++f;
        if (!bDigits && f == q + 1) return 0;  // a lone "."
        bReal = true;
        q = f;
        if (q < end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e < end && (*e == '+' || *e == '-')) ++e;
            const char* ed = e;
            while (ed < end && IsDigit(*ed)) ++ed;
            if (ed > e) q = ed;
        }
    } else if (!bDigits) {
        return 0;
    }
    return static_cast<std::size_t>(q - p);
}

// Converts a scanned number; false when a real overflows.
bool ConvertNumber(const char* p, const char* end, bool bReal, Operand& out) {
    if (!bReal) {
        std::int64_t n = 0;
        auto r = std::from_chars(p, end, n);
        if (r.ec == std::errc()) {
            out.nKind = Operand::Int;
            out.n = n;
            return true;
        }
        // Too large for 64 bits: carry on as a real.
    }
    double d = 0.0;
    auto r = std::from_chars(p, end, d);
    if (r.ec != std::errc() || !std::isfinite(d)) return false;
    out.nKind = Operand::Real;
    out.d = d;
    return true;
}

// A quoted text whose whole content is a (signed) decimal number is that number.
void ClassifyText(std::string_view content, Operand& out) {
    out.nKind = Operand::Str;
    out.s = content;
    if (content.empty()) return;
    const char* p = content.data();
    const char* end = p + content.size();
    char c = *p;
    if (!IsDigit(c) && c != '.' && c != '-' && c != '+') return;
    bool bNegative = c == '-';
    if (c == '-' || c == '+') ++p;
    bool bReal = false;
    std::size_t len = ScanNumber(p, end, bReal);
    if (len == 0 || p + len != end) return;
    Operand num;
    if (!ConvertNumber(p, end, bReal, num)) return;  // stays a text
    if (bNegative) {
        if (num.nKind == Operand::Int) {
            num.n = -num.n;  // from_chars stopped short of INT64_MIN's magnitude: no overflow
        } else {
            num.d = -num.d;
        }
    }
    out.nKind = num.nKind;
    out.n = num.n;
    out.d = num.d;
}

// The text of an operand for byte-wise comparison; computed numbers are
// written into buf.
std::string_view TextOf(const Operand& v, char (&buf)[40]) {
    if (v.nKind == Operand::Str || !v.s.empty()) return v.s;
    std::to_chars_result r;
    if (v.nKind == Operand::Int) {
        r = std::to_chars(buf, buf + sizeof buf, v.n);
    } else {
        r = std::to_chars(buf, buf + sizeof buf - 2, v.d);
        // A real keeps a visible fraction, as "2.0".
        if (std::memchr(buf, '.', r.ptr - buf) == nullptr && std::memchr(buf, 'e', r.ptr - buf) == nullptr) {
            *r.ptr++ = '.';
            *r.ptr++ = '0';
        }
    }
    return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

int CompareBytes(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

class Evaluator {
public:
    explicit Evaluator(std::string_view text)
        : m_p(text.data()), m_end(text.data() + text.size()) {}

    CTcl80::Result Run() {
        CTcl80::Result result;
        Next();
        Operand v;
        if (!ParseBinary(1, false, v)) {
            result.nStatus = m_status;
            return result;
        }
        if (m_tok != Tok::End) {
            result.nStatus = m_tok == Tok::Bad ? m_status : Status::Syntax;
            return result;
        }
        if (!v.IsNumber()) {
            result.nStatus = Status::NotANumber;
            return result;
        }
        result.nStatus = Status::Ok;
        result.bReal = v.nKind == Operand::Real;
        result.nValue = v.n;
        result.dValue = v.d;
        return result;
    }

private:
    bool Fail(Status status) {
        m_status = status;
        return false;
    }

    // Reads the next token into m_tok (and m_op / m_value).
    void Next() {
        while (m_p < m_end && IsBlank(*m_p)) ++m_p;
        if (m_p == m_end) {
            m_tok = Tok::End;
            return;
        }
        char c = *m_p;
        if (IsDigit(c) || c == '.') {
            bool bReal = false;
            std::size_t len = ScanNumber(m_p, m_end, bReal);
            if (len == 0) return Bad(Status::Syntax);
            if (!ConvertNumber(m_p, m_p + len, bReal, m_value)) return Bad(Status::NotFinite);
            m_value.s = std::string_view(m_p, len);
            m_p += len;
            m_tok = Tok::Number;
            return;
        }
        if (c == '"') {
            const char* start = m_p + 1;
            const void* close = std::memchr(start, '"', static_cast<std::size_t>(m_end - start));
            if (close == nullptr) return Bad(Status::Syntax);
            const char* q = static_cast<const char*>(close);
            ClassifyText(std::string_view(start, static_cast<std::size_t>(q - start)), m_value);
            m_p = q + 1;
            m_tok = Tok::String;
            return;
        }
        char c2 = m_p + 1 < m_end ? m_p[1] : '\0';
        m_tok = Tok::Operator;
        switch (c) {
        case '(': m_tok = Tok::LParen; ++m_p; return;
        case ')': m_tok = Tok::RParen; ++m_p; return;
        case '*': m_op = Op::Mul; ++m_p; return;
        case '/': m_op = Op::Div; ++m_p; return;
        case '%': m_op = Op::Mod; ++m_p; return;
        case '+': m_op = Op::Add; ++m_p; return;
        case '-': m_op = Op::Sub; ++m_p; return;
        case '<':
            if (c2 == '=') { m_op = Op::Le; m_p += 2; } else { m_op = Op::Lt; ++m_p; }
            return;
        case '>':
            if (c2 == '=') { m_op = Op::Ge; m_p += 2; } else { m_op = Op::Gt; ++m_p; }
            return;
        case '=':
            if (c2 == '=') { m_op = Op::Eq; m_p += 2; return; }
            return Bad(Status::Syntax);
        case '!':
            if (c2 == '=') { m_op = Op::Ne; m_p += 2; } else { m_op = Op::Not; ++m_p; }
            return;
        case '&':
            if (c2 == '&') { m_op = Op::And; m_p += 2; return; }
            return Bad(Status::Syntax);
        case '|':
            if (c2 == '|') { m_op = Op::Or; m_p += 2; return; }
            return Bad(Status::Syntax);
        default:
            break;
        }
        unsigned char u = static_cast<unsigned char>(c);
        bool bWord = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
        return Bad(bWord ? Status::BareWord : Status::Syntax);
    }

    void Bad(Status status) {
        m_tok = Tok::Bad;
        m_status = status;
    }

    // unary -> ('-' | '+' | '!') unary | '(' binary ')' | number | string
    bool ParseUnary(bool bSkip, Operand& out) {
        if (++m_depth > CTcl80::kMaxDepth) return Fail(Status::TooDeep);
        bool ok = ParseUnaryBody(bSkip, out);
        --m_depth;
        return ok;
    }

    bool ParseUnaryBody(bool bSkip, Operand& out) {
        switch (m_tok) {
        case Tok::Number:
        case Tok::String:
            out = m_value;
            Next();
            return true;
        case Tok::LParen:
            Next();
            if (!ParseBinary(1, bSkip, out)) return false;
            if (m_tok != Tok::RParen) return Fail(m_tok == Tok::Bad ? m_status : Status::Syntax);
            Next();
            return true;
        case Tok::Operator: {
            Op op = m_op;
            if (op != Op::Sub && op != Op::Add && op != Op::Not) return Fail(Status::Syntax);
            Next();
            if (!ParseUnary(bSkip, out)) return false;
            return bSkip || ApplyUnary(op, out);
        }
        case Tok::Bad:
            return false;  // m_status already says why
        default:
            return Fail(Status::Syntax);
        }
    }

    // binary(min) -> unary { op binary(prec(op) + 1) } for every op with prec >= min
    bool ParseBinary(int nMinPrec, bool bSkip, Operand& lhs) {
        if (!ParseUnary(bSkip, lhs)) return false;
        while (m_tok == Tok::Operator) {
            Op op = m_op;
            int prec = kPrecedence[static_cast<int>(op)];
            if (prec == 0) return Fail(Status::Syntax);  // "!" where a binary operator belongs
            if (prec < nMinPrec) break;
            Next();
            Operand rhs;
            if (op == Op::And || op == Op::Or) {
                bool bTruth = false;
                if (!bSkip && !Truth(lhs, bTruth)) return false;
                bool bDecided = op == Op::And ? !bTruth : bTruth;
                bool bSkipRight = bSkip || bDecided;
                if (!ParseBinary(prec + 1, bSkipRight, rhs)) return false;
                if (bSkip) continue;
                bool bResult = bTruth;
                if (!bDecided && !Truth(rhs, bResult)) return false;
                lhs = Operand();
                lhs.n = bResult ? 1 : 0;
                continue;
            }
            if (!ParseBinary(prec + 1, bSkip, rhs)) return false;
            if (!bSkip && !ApplyBinary(op, lhs, rhs)) return false;
        }
        if (m_tok == Tok::Bad) return false;
        return true;
    }

    bool Truth(const Operand& v, bool& bTruth) {
        if (!v.IsNumber()) return Fail(Status::NotANumber);
        bTruth = v.nKind == Operand::Int ? v.n != 0 : v.d != 0.0;
        return true;
    }

    static Operand MakeInt(std::int64_t n) {
        Operand v;
        v.n = n;
        return v;
    }

    bool MakeReal(double d, Operand& out) {
        if (!std::isfinite(d)) return Fail(Status::NotFinite);
        out = Operand();
        out.nKind = Operand::Real;
        out.d = d;
        return true;
    }

    bool ApplyUnary(Op op, Operand& v) {
        if (!v.IsNumber()) return Fail(Status::NotANumber);
        if (op == Op::Not) {
            bool bTruth = v.nKind == Operand::Int ? v.n != 0 : v.d != 0.0;
            v = MakeInt(bTruth ? 0 : 1);
            return true;
        }
        v.s = {};  // no longer spelled as in the text
        if (op == Op::Add) return true;
        if (v.nKind == Operand::Real) {
            v.d = -v.d;
        } else if (v.n == std::numeric_limits<std::int64_t>::min()) {
            return MakeReal(-static_cast<double>(v.n), v);
        } else {
            v.n = -v.n;
        }
        return true;
    }

    bool ApplyBinary(Op op, Operand& a, const Operand& b) {
        switch (op) {
        case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: case Op::Eq: case Op::Ne: {
            int c = Compare(a, b);
            bool r = false;
            switch (op) {
            case Op::Lt: r = c < 0; break;
            case Op::Gt: r = c > 0; break;
            case Op::Le: r = c <= 0; break;
            case Op::Ge: r = c >= 0; break;
            case Op::Eq: r = c == 0; break;
            default: r = c != 0; break;
            }
            a = MakeInt(r ? 1 : 0);
            return true;
        }
        default:
            break;
        }
        if (!a.IsNumber() || !b.IsNumber()) return Fail(Status::NotANumber);
        if (a.nKind == Operand::Int && b.nKind == Operand::Int) return IntegerArithmetic(op, a, b.n);
        double x = a.AsReal();
        double y = b.AsReal();
        switch (op) {
        case Op::Add: return MakeReal(x + y, a);
        case Op::Sub: return MakeReal(x - y, a);
        case Op::Mul: return MakeReal(x * y, a);
        case Op::Div:
            if (y == 0.0) return Fail(Status::DivideByZero);
            return MakeReal(x / y, a);
        case Op::Mod: {
            if (y == 0.0) return Fail(Status::DivideByZero);
            double r = std::fmod(x, y);
            if (r != 0.0 && ((r < 0.0) != (y < 0.0))) r += y;
            return MakeReal(r, a);
        }
        default:
            return Fail(Status::Syntax);
        }
    }

    bool IntegerArithmetic(Op op, Operand& a, std::int64_t y) {
        std::int64_t x = a.n;
        std::int64_t r = 0;
        switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(x, y, &r)) return MakeReal(double(x) + double(y), a);
            break;
        case Op::Sub:
            if (__builtin_sub_overflow(x, y, &r)) return MakeReal(double(x) - double(y), a);
            break;
        case Op::Mul:
            if (__builtin_mul_overflow(x, y, &r)) return MakeReal(double(x) * double(y), a);
            break;
        case Op::Div:
            if (y == 0) return Fail(Status::DivideByZero);
            if (y == -1) {
                if (x == std::numeric_limits<std::int64_t>::min()) return MakeReal(-double(x), a);
                r = -x;
                break;
            }
            r = x / y;
            if (x % y != 0 && ((x < 0) != (y < 0))) --r;
            break;
        case Op::Mod:
            if (y == 0) return Fail(Status::DivideByZero);
            if (y == -1) { r = 0; break; }
            r = x % y;
            if (r != 0 && ((r < 0) != (y < 0))) r += y;
            break;
        default:
            return Fail(Status::Syntax);
        }
        a = MakeInt(r);
        return true;
    }

    static int Compare(const Operand& a, const Operand& b) {
        if (a.IsNumber() && b.IsNumber()) {
            if (a.nKind == Operand::Int && b.nKind == Operand::Int) return a.n < b.n ? -1 : (a.n > b.n ? 1 : 0);
            double x = a.AsReal();
            double y = b.AsReal();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        char bufA[40];
        char bufB[40];
        return CompareBytes(TextOf(a, bufA), TextOf(b, bufB));
    }

    const char* m_p;
    const char* m_end;
    Tok m_tok = Tok::End;
    Op m_op = Op::None;
    Operand m_value;
    Status m_status = Status::Syntax;
    int m_depth = 0;
};

int Saturate(const CTcl80::Result& r) {
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    if (!r.IsOk()) return 0;
    if (r.bReal) {
        double d = std::trunc(r.dValue);
        if (d <= double(kMin)) return int(kMin);
        if (d >= double(kMax)) return int(kMax);
        return int(d);
    }
    return int(r.nValue < kMin ? kMin : (r.nValue > kMax ? kMax : r.nValue));
}

}  // namespace

CTcl80::Result CTcl80::Evaluate(std::string_view strExpression) const {
    return Evaluator(strExpression).Run();
}

int CTcl80::EvalInteger(std::string_view strExpression) const {
    return Saturate(Evaluate(strExpression));
}

double CTcl80::EvalReal(std::string_view strExpression) const {
    Result r = Evaluate(strExpression);
    if (!r.IsOk()) return 0.0;
    return r.bReal ? r.dValue : static_cast<double>(r.nValue);
}

int CTcl80::EvalCondition(std::string_view strExpression) const {
    return Saturate(Evaluate(strExpression));
}
