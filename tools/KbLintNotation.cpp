/*
 * Checks the notation of a rule's condition or action and collects findings whose offsets point
 * into the text as the author wrote it. A condition is copied into a CMapped, which then passes
 * through reference replacement, the date rules, the interpreter's grammar and the division check,
 * each stage working on what the one before left. An action is split into assignments, and an
 * arithmetic value goes through the same date, grammar and division steps. CChecker holds the
 * written text and the findings list that these steps share. CheckCondition and CheckAction add a
 * comparison with the engine's own code once the first pass gives no error.
 */
#include "KbLintNotation.h"

#include <string_view>

#include "LintText.h"
#include "engine/Action.h"
#include "engine/Notation.h"
#include "engine/Tcl80.h"
#include "kb/PropertyTypes.h"

namespace {

// A text being rewritten, with the offset in the written text that each byte
// comes from, so that a fault found after rewriting points where the author wrote it.
struct CMapped {
    // strText and listOrigin stay the same length, one origin for each byte, so text may be
    // inserted or removed through Replace alone. Changing a byte in place, as the lowercasing in
    // Dates does, keeps the origins right.
    std::string strText;
    std::vector<std::size_t> listOrigin;
    std::size_t nEnd = 0;  // the origin of the end of the text

    // A position at or past the end maps to nEnd, so a fault reported at the end of the text still
    // has a place in the written one.
    std::size_t OriginOf(std::size_t nPos) const {
        return nPos < listOrigin.size() ? listOrigin[nPos] : nEnd;
    }
    void Replace(std::size_t nPos, std::size_t nLength, std::string_view with) {
        // Read before the erase, because afterwards nPos names the byte that followed the replaced
        // text. Each inserted byte gets this one origin: "@A.b" written at offset 5 and replaced
        // by "v" in quotes gives three bytes that all point at 5.
        const std::size_t nOrigin = OriginOf(nPos);
        strText.replace(nPos, nLength, with);
        listOrigin.erase(listOrigin.begin() + static_cast<std::ptrdiff_t>(nPos),
                         listOrigin.begin() + static_cast<std::ptrdiff_t>(nPos + nLength));
        listOrigin.insert(listOrigin.begin() + static_cast<std::ptrdiff_t>(nPos), with.size(),
                          nOrigin);
    }
    // The piece keeps its origins in the whole written text, so a fault in it needs no further
    // shifting. The range must lie within the text: substr would shorten a length that is too
    // large, but the iterators below are not clamped.
    CMapped Part(std::size_t nPos, std::size_t nLength) const {
        CMapped part;
        part.strText = strText.substr(nPos, nLength);
        part.listOrigin.assign(listOrigin.begin() + static_cast<std::ptrdiff_t>(nPos),
                               listOrigin.begin() + static_cast<std::ptrdiff_t>(nPos + nLength));
        // A piece that ends too soon is reported at the byte that follows it, not at the end of
        // the whole text.
        part.nEnd = OriginOf(nPos + nLength);
        return part;
    }
};

// nBase is where strText starts within the written text. A value "7/0" at nBase 10 gets the
// origins 10, 11 and 12, and 13 for its end.
CMapped Original(const std::string& strText, std::size_t nBase = 0) {
    CMapped mapped;
    mapped.strText = strText;
    for (std::size_t n = 0; n < strText.size(); ++n) mapped.listOrigin.push_back(nBase + n);
    mapped.nEnd = nBase + strText.size();
    return mapped;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A few characters of the written text from nOffset, cut at a character boundary.
std::string Snippet(const std::string& strWritten, std::size_t nOffset, std::size_t nMax = 16) {
    if (nOffset >= strWritten.size())
        return std::string();
    std::size_t nEnd = nOffset;
    // nMax counts bytes, but a character once begun is taken whole, so the result can run slightly
    // over: after 15 bytes of 16, a two-byte letter brings it to 17.
    while (nEnd < strWritten.size() && nEnd - nOffset < nMax) {
        ++nEnd;
        // Bytes whose top two bits are 10 continue a UTF-8 character.
        while (nEnd < strWritten.size() &&
               (static_cast<unsigned char>(strWritten[nEnd]) & 0xC0) == 0x80)
            ++nEnd;
    }
    std::string strOut = strWritten.substr(nOffset, nEnd - nOffset);
    while (!strOut.empty() && IsBlank(strOut.back())) strOut.pop_back();
    return nEnd < strWritten.size() ? strOut + "..." : strOut;
}

// Bytes from 0x80 up count as part of the word, so a word in Arabic letters comes back whole.
// nOffset may equal the length, which gives an empty word, but must not exceed it, or substr
// throws.
std::string WordAt(const std::string& strWritten, std::size_t nOffset) {
    std::size_t nEnd = nOffset;
    while (nEnd < strWritten.size()) {
        const unsigned char c = static_cast<unsigned char>(strWritten[nEnd]);
        if (!(c >= 0x80 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9')))
            break;
        ++nEnd;
    }
    return strWritten.substr(nOffset, nEnd - nOffset);
}

// Returns an empty view when the concept or the property is not found. Otherwise the view points
// into the source, so it stays valid while the text being checked is rewritten.
std::string_view TypeOf(const CKbSource& source, std::string_view strConcept,
                        std::string_view strProperty) {
    const CSourceConcept* pConcept = source.FindConcept(std::string(strConcept));
    const CSourceProperty* pProperty =
        pConcept ? FindProperty(*pConcept, std::string(strProperty)) : nullptr;
    return pProperty ? std::string_view(pProperty->m_strType) : std::string_view();
}

// Keeps references to the written text and the findings list, so both must outlive it. Offsets
// passed to Error and Warning are offsets in the written text, never in a rewritten one.
class CChecker {
  public:
    CChecker(const std::string& strWritten, const char* pszWhat,
             std::vector<CNotationFinding>& listFindings)
        : m_strWritten(strWritten), m_pszWhat(pszWhat), m_listFindings(listFindings) {}

    void Error(std::size_t nOffset, const std::string& strMessage) {
        m_listFindings.push_back({true, nOffset, strMessage});
    }
    // Unlike an error, a warning does not keep CheckCondition and CheckAction from going on to
    // their comparison with the engine.
    void Warning(std::size_t nOffset, const std::string& strMessage) {
        m_listFindings.push_back({false, nOffset, strMessage});
    }

    // The interpreter's grammar on the rewritten text; false after reporting a fault.
    bool Grammar(const CMapped& mapped, const std::string& strPart) {
        // CheckSyntax gives the fault's position in the rewritten text. The character there helps
        // to choose the message, while OriginOf gives the place to report.
        std::size_t nOffset = 0;
        const CTcl80::Status status = CTcl80::CheckSyntax(mapped.strText, nOffset);
        if (status == CTcl80::Status::Ok)
            return true;
        const std::size_t nOrigin = mapped.OriginOf(nOffset);
        const bool bAtEnd = nOffset >= mapped.strText.size();
        const char c = bAtEnd ? '\0' : mapped.strText[nOffset];
        std::string strWhy;
        // The order of these tests matters. Depth and number size are told by the status alone,
        // wherever the offset lies; the end of the text comes next, since there is no character to
        // look at; the tests on c come last.
        if (status == CTcl80::Status::TooDeep)
            strWhy = "nested too deeply for the interpreter";
        else if (status == CTcl80::Status::NotFinite)
            strWhy = "a number too large for the interpreter";
        else if (bAtEnd)
            strWhy = mapped.strText.empty() ? "nothing to evaluate"
                                            : "it ends too soon: a value or a ')' is missing";
        else if (status == CTcl80::Status::BareWord)
            strWhy = "the word " + Quoted(WordAt(m_strWritten, nOrigin)) +
                     " is neither a number nor a text in double quotes";
        else if (c == '#')
            strWhy = "a '#' without its closing '#'";
        else if (c == '"')
            strWhy = "a double quote without its closing one";
        else if (c == ')')
            strWhy = "a ')' without its '('";
        else if (c == '=')
            strWhy = "a single '=' compares nothing: write '=='";
        else if (c == '&')
            strWhy = "a single '&': write '&&'";
        else if (c == '|')
            strWhy = "a single '|': write '||'";
        else
            strWhy =
                "the interpreter cannot read " + Quoted(Snippet(m_strWritten, nOrigin)) + " here";
        Error(nOrigin, std::string(m_pszWhat) + strPart + ": " + strWhy);
        return false;
    }

    // Divisions: by a literal 0 always rejected, by a slot's value when it is 0.
    void Divisions(const CMapped& mapped) {
        // Looks at the first operand to the right of each '/' or '%'. The callers run it after the
        // date rules, so the slashes of date literals are gone and cannot pass for divisions.
        const std::string& s = mapped.strText;
        bool bQuoted = false;
        for (std::size_t n = 0; n < s.size(); ++n) {
            // A '/' or '%' inside a text in double quotes divides nothing.
            if (s[n] == '"')
                bQuoted = !bQuoted;
            if (bQuoted || (s[n] != '/' && s[n] != '%'))
                continue;
            // Opening brackets, signs and blanks before the operand are passed over, so in
            // "5/-(0)" the 0 is found.
            std::size_t q = n + 1;
            while (q < s.size() && (s[q] == '(' || s[q] == '+' || s[q] == '-' || IsBlank(s[q])))
                ++q;
            if (q >= s.size())
                continue;
            const std::size_t nOrigin = mapped.OriginOf(q);
            // A reference has already become a number or a text here and would look like a
            // literal. The written byte at its origin still shows the '@' or '$' it came from.
            const char chWritten = nOrigin < m_strWritten.size() ? m_strWritten[nOrigin] : '\0';
            if (chWritten == '@' || chWritten == '$') {
                // The message quotes the reference as written. The name's end is sought from after
                // the '.', at an operator, blank, '(', ',' or ';'; without a '.' the rest of the
                // text is quoted.
                std::size_t nEnd = m_strWritten.find('.', nOrigin);
                nEnd = nEnd == std::string::npos ? m_strWritten.size() : nEnd + 1;
                while (nEnd < m_strWritten.size() && !IsConditionOperator(m_strWritten[nEnd]) &&
                       !IsBlank(m_strWritten[nEnd]) && m_strWritten[nEnd] != '(' &&
                       m_strWritten[nEnd] != ',' && m_strWritten[nEnd] != ';')
                    ++nEnd;
                Warning(nOrigin, std::string(m_pszWhat) + ": a division by " +
                                     Quoted(m_strWritten.substr(nOrigin, nEnd - nOrigin)) +
                                     ", which the interpreter rejects when the value is 0");
                continue;
            }
            // Digits and points are read together, so "0.00" counts as zero, while the 5 of "0.5"
            // clears bZero.
            std::size_t e = q;
            bool bZero = true;
            while (e < s.size() && ((s[e] >= '0' && s[e] <= '9') || s[e] == '.')) {
                bZero = bZero && (s[e] == '0' || s[e] == '.');
                ++e;
            }
            // A zero followed by an exponent, as in "0e5", is not judged here. Testing for a small
            // 'e' is enough because Dates has lowercased the text.
            if (e > q && bZero && (e == s.size() || s[e] != 'e'))
                Error(nOrigin, std::string(m_pszWhat) +
                                   ": a division by 0, which the interpreter always rejects");
        }
    }

    // The parts of the date literal between the '#' at nOpen and the one at nClose.
    void Literal(const CMapped& mapped, std::size_t nOpen, std::size_t nClose) {
        // The second slash is sought only when the first lies before nClose. A missing one is
        // npos, which is greater than any nClose, so the test below catches it too: "#1/2#" has
        // its only slash at 2 and fails on nSlash2.
        const std::size_t nSlash1 = mapped.strText.find('/', nOpen);
        const std::size_t nSlash2 =
            nSlash1 < nClose ? mapped.strText.find('/', nSlash1 + 1) : std::string::npos;
        if (nSlash1 > nClose || nSlash2 > nClose) {
            Error(mapped.OriginOf(nOpen),
                  std::string(m_pszWhat) + ": the date literal " +
                      Quoted(mapped.strText.substr(nOpen, nClose - nOpen + 1)) +
                      " is not #day/month/year#");
            return;
        }
        // Each part lies between two neighbouring bounds. For "#1/2/2000#" the bounds are 0, 2, 4
        // and 9, which gives "1", "2" and "2000". Each part goes to the grammar on its own, so it
        // may be an expression, and a fault in one does not stop the check of the others.
        const std::size_t listBounds[] = {nOpen, nSlash1, nSlash2, nClose};
        const char* const kParts[] = {", the day of a date literal",
                                      ", the month of a date literal",
                                      ", the year of a date literal"};
        for (int i = 0; i < 3; ++i)
            Grammar(mapped.Part(listBounds[i] + 1, listBounds[i + 1] - listBounds[i] - 1),
                    kParts[i]);
    }

    // The engine's date rules, each value replaced by a number; false after a fault.
    bool Dates(CMapped& mapped) {
        // A reference to the mapped text, so it shows each Replace at once, and positions found
        // before a replacement no longer hold after it. The lowercasing lets "NOW" and "Month" be
        // found by the searches below.
        std::string& s = mapped.strText;
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        // "now" is today's date literal, which the functions and literals below read.
        for (std::size_t k = s.find("now"); k != std::string::npos; k = s.find("now", k + 1))
            mapped.Replace(k, 3, "#1/1/2000#");
        for (std::string_view keyword : {"month", "year", "day"}) {
            // Each pass turns one call into "1", which holds no keyword, so searching again from
            // the start comes to an end.
            for (std::size_t k = s.find(keyword); k != std::string::npos; k = s.find(keyword)) {
                // For "month(#1/2/2000#+1)" nArg is 5, h1 is 6, h2 is 15 and nClose is 18. Both
                // '#' must come before the first ')' after the keyword; when one is missing, h2 is
                // npos and the test below fails.
                const std::size_t nArg = k + keyword.size();
                const std::size_t nClose = s.find(')', nArg);
                const std::size_t nEnd = nClose == std::string::npos ? s.size() : nClose + 1;
                const std::size_t h1 = s.find('#', nArg);
                const std::size_t h2 = h1 < nEnd ? s.find('#', h1 + 1) : std::string::npos;
                if (h2 >= nEnd || s[nArg] != '(' || nClose == std::string::npos) {
                    Error(mapped.OriginOf(k),
                          std::string(m_pszWhat) + ": " + std::string(keyword) +
                              "(...) needs a date literal #day/month/year# and a ')': it gives 0");
                    // A call that cannot be reduced to a number stops the work, and the callers
                    // then skip the grammar and the divisions for this text.
                    return false;
                }
                // The literal's parts are checked before it is replaced, since the 0 put in its
                // place hides them. What remains of the argument is checked as arithmetic:
                // "(#1/2/2000#+1)" becomes "(0+1)".
                Literal(mapped, h1, h2);
                CMapped offset = mapped.Part(nArg, nEnd - nArg);
                offset.Replace(h1 - nArg, h2 - h1 + 1, "0");
                Grammar(offset, std::string(", the argument of ") + std::string(keyword) + "(...)");
                mapped.Replace(k, nEnd - k, "1");
            }
        }
        // The literals left now stand outside the date functions, whose arguments went with their
        // calls.
        for (std::size_t p = s.find('#'); p != std::string::npos; p = s.find('#', p + 1)) {
            const std::size_t q = s.find('#', p + 1);
            if (q == std::string::npos)
                break;  // left for the grammar to report
            Literal(mapped, p, q);
            // Double quotes directly around a literal go with it, so that a number remains and not
            // a text. With the opening quote at 0, p at 1 and q at 10, the length is 12, which
            // takes in both quotes.
            if (p > 0 && q + 1 < s.size() && s[p - 1] == '"' && s[q + 1] == '"')
                mapped.Replace(p - 1, q - p + 3, "1");
            else
                mapped.Replace(p, q - p + 1, "1");
        }
        return true;
    }

  private:
    const std::string& m_strWritten;
    const char* m_pszWhat;
    std::vector<CNotationFinding>& m_listFindings;
};

}  // namespace

// The numbered steps depend on their order: names are looked up before the date rules lowercase
// the text, and divisions are judged once the grammar has accepted it.
std::vector<CNotationFinding> CheckConditionGrammar(const CKbSource& source,
                                                    const std::string& strCondition) {
    std::vector<CNotationFinding> listFindings;
    CChecker checker(strCondition, "condition", listFindings);
    // 1. blanks outside double quotes dropped
    CMapped mapped;
    // The end maps to the full written length, even when trailing blanks are dropped.
    mapped.nEnd = strCondition.size();
    bool bQuoted = false;
    for (std::size_t n = 0; n < strCondition.size(); ++n) {
        const char c = strCondition[n];
        // Blanks inside double quotes belong to the value and stay. The text a == "x y" becomes
        // a=="x y", with the origins 0, 2, 3, 5, 6, 7, 8 and 9.
        bQuoted = c == '"' ? !bQuoted : bQuoted;
        if (!bQuoted && (c == ' ' || c == '\r' || c == '\n'))
            continue;
        mapped.strText += c;
        mapped.listOrigin.push_back(n);
    }
    // Tabs are not dropped above, so a condition of nothing but tabs must be caught here as empty
    // too.
    if (mapped.strText.find_first_not_of("\t") == std::string::npos) {
        checker.Error(0, "condition: empty, so the rule never fires");
        return listFindings;
    }
    // 2. references and ask markers by a value of their type
    std::string& s = mapped.strText;
    for (std::size_t p = s.find_first_of("@$"); p != std::string::npos;
         p = s.find_first_of("@$", p)) {
        const std::size_t nDot = s.find('.', p);
        if (nDot == std::string::npos) {
            if (s[p] == '@')
                return listFindings;  // reported with the references
            // A '$' without a later '.' stays in the text, and the search goes on after it.
            ++p;
            continue;
        }
        // With the blanks gone, the property name runs up to the next operator or the end of the
        // text.
        std::size_t nEnd = nDot + 1;
        while (nEnd < s.size() && !IsConditionOperator(s[nEnd])) ++nEnd;
        const std::string_view strType =
            TypeOf(source, std::string_view(s).substr(p + 1, nDot - p - 1),
                   std::string_view(s).substr(nDot + 1, nEnd - nDot - 1));
        // A multi-value clause is replaced together with its quoted value, because it is decided
        // as a whole. For @A.b=="x" the reference ends at 4 and the quotes are at 6 and 8, so 9
        // bytes become "1==1". With no quote after it, the reference alone becomes "1>1"; with no
        // closing quote, the clause runs to the end.
        if (IsMultiValueType(strType)) {
            const std::size_t nOpen = s.find('"', nEnd);
            const std::size_t nClose = nOpen == std::string::npos ? nOpen : s.find('"', nOpen + 1);
            const char* pszDecided = nOpen == std::string::npos ? "1>1" : "1==1";
            const std::size_t nClauseEnd = nOpen == std::string::npos    ? nEnd
                                           : nClose == std::string::npos ? s.size()
                                                                         : nClose + 1;
            mapped.Replace(p, nClauseEnd - p, pszDecided);
            p += std::string_view(pszDecided).size();
        } else {
            // The grammar needs an operand of the right kind: a number for a bare type, otherwise
            // a text in double quotes.
            const char* pszValue = IsBareType(strType) ? "1" : "\"v\"";
            mapped.Replace(p, nEnd - p, pszValue);
            p += std::string_view(pszValue).size();
        }
    }
    // 3. the date rules, 4. the interpreter's grammar
    if (!checker.Dates(mapped) || !checker.Grammar(mapped, ""))
        return listFindings;
    checker.Divisions(mapped);
    return listFindings;
}

// The trial runs when the grammar check has found no error; warnings stay in the list and do not
// prevent it.
std::vector<CNotationFinding> CheckCondition(const CKbSource& source,
                                             const std::string& strCondition,
                                             CConditionTrial& trial) {
    std::vector<CNotationFinding> listFindings = CheckConditionGrammar(source, strCondition);
    for (const CNotationFinding& finding : listFindings)
        if (finding.bError)
            return listFindings;
    const char* pszWhy = nullptr;
    switch (trial.Try(strCondition)) {
        case CTcl80::Status::Ok:
        // The trial holds 1 for each bare property, so "5/(@A.b-1)" can divide by zero there and
        // still work on other values.
        case CTcl80::Status::DivideByZero:  // on some values only: a warning above
            return listFindings;
        case CTcl80::Status::NotANumber:
            pszWhy =
                "a text in double quotes where the interpreter needs a number (in "
                "arithmetic, with && || !, or as the whole condition)";
            break;
        case CTcl80::Status::BareWord:
            pszWhy = "a word that is neither a number nor a text in double quotes";
            break;
        case CTcl80::Status::TooDeep:
            pszWhy = "nested too deeply for the interpreter";
            break;
        case CTcl80::Status::NotFinite:
            pszWhy = "a number too large for the interpreter";
            break;
        case CTcl80::Status::Syntax:
            pszWhy = "the interpreter cannot read it";
            break;
    }
    // The offset is 0 because the trial's text is the engine's own rewriting, for which no origins
    // are kept.
    listFindings.push_back(
        {true, 0, std::string("condition: as the engine rewrites it, ") + pszWhy});
    return listFindings;
}

namespace {

// Assignments are appended and the list is not cleared, so the caller must pass it empty, or the
// comparison in CheckAction fails on the count.
std::vector<CNotationFinding> CheckActionGrammar(const CKbSource& source,
                                                 const std::string& strAction,
                                                 std::vector<CAssignment>& listAssignments) {
    std::vector<CNotationFinding> listFindings;
    CChecker checker(strAction, "action", listFindings);
    const std::string& a = strAction;
    auto skipBlanks = [&](std::size_t n) {
        while (n < a.size() && IsBlank(a[n])) ++n;
        return n;
    };
    std::size_t nPos = skipBlanks(0);
    if (nPos == a.size()) {
        checker.Error(0, "action: empty, so the rule concludes nothing");
        return listFindings;
    }
    // Each pass starts at an '@' or at stray text. nPos moves past the ';' before the value is
    // looked at, so a faulty value does not keep the later assignments from being checked.
    while ((nPos = skipBlanks(nPos)) < a.size()) {
        // Stray text ends the reading, and the message depends on where it stands. In "@A.b=1; x"
        // no '@' follows and an assignment has been read, so the x is reported as never read.
        if (a[nPos] != '@') {
            const std::size_t nAt = a.find('@', nPos);
            std::string strText = a.substr(nPos, nAt == std::string::npos ? nAt : nAt - nPos);
            while (!strText.empty() && IsBlank(strText.back())) strText.pop_back();
            if (nAt == std::string::npos && listAssignments.empty())
                checker.Error(nPos, "action: " + Quoted(Snippet(a, nPos, 24)) +
                                        " is not an assignment @concept.property=value;");
            else if (nAt == std::string::npos)
                checker.Error(nPos, "action: " + Quoted(Snippet(strText, 0, 24)) +
                                        " after the last assignment is never read");
            else
                checker.Error(nPos, "action: " + Quoted(Snippet(strText, 0, 24)) +
                                        " before an assignment: the engine reads it into that "
                                        "assignment's value");
            return listFindings;
        }
        const std::size_t nDot = a.find('.', nPos);
        if (nDot == std::string::npos) {
            checker.Error(nPos, "action: '@' without a '.' after it");
            return listFindings;
        }
        // The name ends at '=' or a space, so "@A.b =1" gives the property "b", and the '=' is
        // then found past the blank.
        std::size_t nEnd = nDot + 1;
        while (nEnd < a.size() && a[nEnd] != '=' && a[nEnd] != ' ') ++nEnd;
        CAssignment assignment;
        assignment.nAt = nPos;
        assignment.strConcept = a.substr(nPos + 1, nDot - nPos - 1);
        assignment.strProperty = a.substr(nDot + 1, nEnd - nDot - 1);
        const std::string strToken = "@" + assignment.strConcept + "." + assignment.strProperty;
        // The first ';' ends the assignment even inside double quotes: @A.b="x;y"; gives a value
        // that starts with a quote and has no closing one. The last assignment may do without its
        // ';'.
        const std::size_t nSemicolon = a.find(';', nEnd);
        const std::size_t nStop = nSemicolon == std::string::npos ? a.size() : nSemicolon;
        const std::size_t nEquals = skipBlanks(nEnd);
        nPos = nSemicolon == std::string::npos ? a.size() : nSemicolon + 1;
        if (nEquals >= nStop || a[nEquals] != '=') {
            checker.Error(nEquals < a.size() ? nEquals : nEnd,
                          "action: " + Quoted(strToken) + " is not followed by '='");
            continue;
        }
        // At most this reaches the ';', which is not a blank. For "@A.b= ;" the value is empty and
        // its offset is that of the ';'.
        assignment.nValue = skipBlanks(nEquals + 1);
        std::size_t nValueEnd = nStop;
        while (nValueEnd > assignment.nValue && IsBlank(a[nValueEnd - 1])) --nValueEnd;
        assignment.strValue = assignment.nValue < nValueEnd
                                  ? a.substr(assignment.nValue, nValueEnd - assignment.nValue)
                                  : std::string();
        // Added before its value is checked, so the caller receives the assignment even when the
        // value is at fault.
        listAssignments.push_back(assignment);

        const std::string_view strType =
            TypeOf(source, assignment.strConcept, assignment.strProperty);
        const std::string& v = assignment.strValue;
        const std::size_t nValue = assignment.nValue;
        if (strType.empty())
            continue;  // a property the knowledge base lacks is reported on its own
        if (IsQuotedType(strType)) {
            // The search starts after the opening quote. The closing one must be the value's last
            // byte, since text after it is reported as not stored.
            const std::size_t nClose = v.empty() ? std::string::npos : v.find('"', 1);
            if (v.empty() || v.front() != '"')
                checker.Error(nValue, "action: the value assigned to " + Quoted(strToken) +
                                          " must be in double quotes");
            else if (nClose == std::string::npos)
                checker.Error(nValue, "action: the value assigned to " + Quoted(strToken) +
                                          " has no closing double quote before the ';'");
            else if (nClose + 1 < v.size())
                checker.Error(nValue + nClose + 1, "action: " + Quoted(Snippet(v, nClose + 1, 24)) +
                                                       " after the value of " + Quoted(strToken) +
                                                       " is not stored");
            continue;
        }
        if (v.empty()) {
            checker.Error(nValue, "action: " + Quoted(strToken) + " is assigned nothing");
            continue;
        }
        // A value without brackets or these signs must be a plain number or "now". "-5" and
        // "#1/1/2000#" hold one of the signs and go on to the arithmetic below.
        if (v.find_first_of("()+-/*") == std::string::npos) {
            std::string strLower = v;
            for (char& c : strLower)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            if (!IsNumber(v) && strLower != "now")
                checker.Error(nValue, "action: " + Quoted(v) +
                                          " is neither a number, \"now\" nor "
                                          "arithmetic: " +
                                          Quoted(strToken) + " would hold it as text");
            continue;
        }
        // Arithmetic: references by a number, the date rules, the grammar.
        CMapped mapped = Original(v, nValue);
        std::string& s = mapped.strText;
        bool bReadable = true;
        // "@A.b+2" at offset 10 becomes "1+2" with the origins 10, 14 and 15. Here a reference
        // becomes a number whatever its type.
        for (std::size_t p = s.find('@'); p != std::string::npos; p = s.find('@', p)) {
            const std::size_t nRefDot = s.find('.', p);
            if (nRefDot == std::string::npos) {
                checker.Error(mapped.OriginOf(p), "action: '@' without a '.' after it");
                bReadable = false;
                break;
            }
            std::size_t nRefEnd = nRefDot + 1;
            while (nRefEnd < s.size() && !IsArithmeticNameEnd(s[nRefEnd])) ++nRefEnd;
            mapped.Replace(p, nRefEnd - p, "1");
            ++p;
        }
        // The order of these calls matters: an '@' without a '.' has been reported already and the
        // grammar would report it again, and the divisions need a text with its dates reduced and
        // its grammar accepted.
        if (bReadable && checker.Dates(mapped) &&
            checker.Grammar(mapped, ", the value of " + strToken))
            checker.Divisions(mapped);
    }
    return listFindings;
}

}  // namespace

// The comparison with the engine's reader is made once the first pass finds no error, as a text
// already known to be faulty may well be split differently.
std::vector<CNotationFinding> CheckAction(const CKbSource& source, const std::string& strAction,
                                          std::vector<CAssignment>& listAssignments) {
    std::vector<CNotationFinding> listFindings =
        CheckActionGrammar(source, strAction, listAssignments);
    for (const CNotationFinding& finding : listFindings)
        if (finding.bError)
            return listFindings;
    // The engine's own reader must find the same assignments, or the action
    // does otherwise than it reads.
    const std::vector<CActionTarget> targets = ReadActionTargets(strAction);
    // Equal counts come first, so that the index is valid in both lists. The names must then match
    // in the same order.
    bool bSame = targets.size() == listAssignments.size();
    for (std::size_t n = 0; bSame && n < targets.size(); ++n)
        bSame = targets[n].strConcept == listAssignments[n].strConcept &&
                targets[n].strProperty == listAssignments[n].strProperty;
    if (!bSame)
        listFindings.push_back(
            {true, 0, "action: the engine reads its assignments otherwise than they are written"});
    return listFindings;
}
