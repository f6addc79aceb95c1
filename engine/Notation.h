#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Reading the knowledge base's notation: value references "@concept.property",
// ask markers "$concept.property", slot keys "concept-property".

// The characters that end a property name in a condition: = > < + - % & | * / ) !
inline bool IsConditionOperator(char c) {
    switch (c) {
        case '=':
        case '>':
        case '<':
        case '+':
        case '-':
        case '%':
        case '&':
        case '|':
        case '*':
        case '/':
        case ')':
        case '!':
            return true;
        default:
            return false;
    }
}

// The same as a function object, so that reading a name inlines the test.
struct CConditionNameEnd {
    bool operator()(char c) const { return IsConditionOperator(c); }
};

// The characters that end a property name in an arithmetic value: = space ( , ) - + / *
inline bool IsArithmeticNameEnd(char c) {
    switch (c) {
        case '=':
        case ' ':
        case '(':
        case ',':
        case ')':
        case '-':
        case '+':
        case '/':
        case '*':
            return true;
        default:
            return false;
    }
}

// The same as a function object, so that reading a name inlines the test.
struct CArithmeticNameEnd {
    bool operator()(char c) const { return IsArithmeticNameEnd(c); }
};

std::string SlotKey(std::string_view strConcept, std::string_view strProperty);

// The same key built in place, for looking a slot up or setting it: no
// allocation for the names a knowledge base uses (up to 63 bytes together),
// the heap beyond.
class CSlotKey {
  public:
    CSlotKey(std::string_view strConcept, std::string_view strProperty)
        : m_nLength(strConcept.size() + 1 + strProperty.size()) {
        char* pKey = m_szShort;
        if (m_nLength > sizeof m_szShort) {
            m_pLong = std::make_unique<char[]>(m_nLength);
            pKey = m_pLong.get();
        }
        strConcept.copy(pKey, strConcept.size());
        pKey[strConcept.size()] = '-';
        strProperty.copy(pKey + strConcept.size() + 1, strProperty.size());
        m_pKey = pKey;
    }
    CSlotKey(const CSlotKey&) = delete;
    CSlotKey& operator=(const CSlotKey&) = delete;

    std::string_view View() const { return std::string_view(m_pKey, m_nLength); }
    operator std::string_view() const { return View(); }

  private:
    std::size_t m_nLength;
    const char* m_pKey;
    std::unique_ptr<char[]> m_pLong;
    char m_szShort[64];
};

// Sets `out` to the n bytes at p, which must not lie in it: cheaper than
// assign, which allows for that.
inline void AssignBytes(std::string& out, const char* p, std::size_t n) {
    out.clear();
    out.append(p, n);
}

// Replaces every occurrence of `what` (not empty) in `text`, left to right,
// without reading the inserted text again.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with);

// The value in double quotes, as nominal and string values reach the interpreter.
std::string Quoted(std::string_view value);

// The text a value takes in an expression: always one operand, never code, whoever wrote
// the value (a typed answer above all). For a type whose values go in unquoted (bBare:
// "integer", "real", "date"), a number (optionally signed, blanks around it dropped), a
// date literal ("#" digits and "/" "#") or nothing at all goes in as it is; any other
// value, of any type, goes in double quotes; and a value that holds a double quote, which
// no quoted text can, becomes kUnquotable, a bare word that rejects the expression.
// Replaces `out`.
void OperandOf(std::string_view value, bool bBare, std::string& out);
std::string OperandOf(std::string_view value, bool bBare);
inline constexpr const char* kUnquotable = "_unquotable_";

// Spaces, tabs, carriage returns and line feeds at both ends removed.
std::string_view TrimBlanks(std::string_view text);
void TrimBlanksInPlace(std::string& text);

// A text being rewritten reference by reference. Text put in by the rewriting
// (slot values, defaults, answers) is never read again as notation: a value
// that itself holds "@" or "$" is substituted unchanged, but cannot make the
// rewriting find it again and loop.
class CRewriteText {
  public:
    explicit CRewriteText(std::string text);
    // The same, keeping its marks in the room of `mask` (whose content is dropped).
    CRewriteText(std::string text, std::string mask);

    const std::string& Text() const { return m_strText; }
    std::string TakeText() { return std::move(m_strText); }
    // The room of the marks, to be reused.
    std::string TakeMask() { return std::move(m_strMask); }

    // A reference read at an "@" or "$" of the original text.
    struct CReference {
        std::size_t nStart = 0;
        std::string strToken;  // the sign, concept, ".", property
        std::size_t nDot = 0;  // where the "." is in strToken

        std::string_view Concept() const { return std::string_view(strToken).substr(1, nDot - 1); }
        std::string_view Property() const { return std::string_view(strToken).substr(nDot + 1); }
    };

    // Finds the first sign (of the original text) that starts a readable
    // reference: the concept runs to the first "." after the sign, the
    // property from there up to the first character for which `IsEnd` holds,
    // or to the end of the original stretch. A sign that has no "." after it
    // is passed over for good. False when no sign is left.
    template <class EndFn>
    bool NextReference(char chSign, EndFn IsEnd, CReference& ref);

    // Sets `out` to the n bytes at p, which must not lie in it: cheaper than
    // assign, which allows for that.
    inline void AssignBytes(std::string& out, const char* p, std::size_t n) {
        out.clear();
        out.append(p, n);
    }

    // Replaces every occurrence of `what` that lies wholly in original text.
    // The inserted text counts as original when bReadable is set (a decided
    // clause, an ask marker to be read later), as inserted otherwise.
    void ReplaceAll(std::string_view what, std::string_view with, bool bReadable);

    // The position of the first `ch` at or after nFrom that comes before any
    // inserted text; npos when there is none.
    std::size_t FindOriginal(char ch, std::size_t nFrom) const;
    // Where the original stretch that nFrom lies in ends.
    std::size_t OriginalEnd(std::size_t nFrom) const;

  private:
    bool IsInserted(std::size_t n) const { return m_strMask[n] == 'i'; }
    // Replaces nLength characters at nAt by `with` (which must not lie in the
    // text), marked chMark.
    void Splice(std::size_t nAt, std::size_t nLength, std::string_view with, char chMark);

    std::string m_strText;
    std::string m_strMask;          // 'o' original, 'i' inserted, 'x' a sign passed over
    std::size_t m_nSearchFrom = 0;  // where NextReference starts looking
    char m_chLastSign = '\0';
};

template <class EndFn>
bool CRewriteText::NextReference(char chSign, EndFn IsEnd, CReference& ref) {
    // Nothing before the last reference found is original any more (it was
    // replaced or passed over), unless a replacement reached back before it.
    if (chSign != m_chLastSign) {
        m_chLastSign = chSign;
        m_nSearchFrom = 0;
    }
    for (std::size_t p = m_nSearchFrom; p < m_strText.size(); ++p) {
        const void* pSign = std::memchr(m_strText.data() + p, chSign, m_strText.size() - p);
        if (pSign == nullptr)
            break;
        p = static_cast<std::size_t>(static_cast<const char*>(pSign) - m_strText.data());
        if (m_strMask[p] != 'o')
            continue;
        std::size_t dot = p + 1;
        while (dot < m_strText.size() && !IsInserted(dot) && m_strText[dot] != '.') ++dot;
        if (dot >= m_strText.size() || IsInserted(dot)) {
            m_strMask[p] = 'x';  // no "." after it: not a reference
            continue;
        }
        std::size_t end = dot + 1;
        while (end < m_strText.size() && !IsInserted(end) && !IsEnd(m_strText[end])) ++end;
        ref.nStart = p;
        m_nSearchFrom = p;
        AssignBytes(ref.strToken, m_strText.data() + p, end - p);
        ref.nDot = dot - p;
        return true;
    }
    return false;
}
