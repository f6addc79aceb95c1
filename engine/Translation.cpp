#include "engine/Translation.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/Asking.h"
#include "engine/Calendar.h"
#include "engine/Clock.h"
#include "engine/FiringRecorder.h"
#include "engine/Notation.h"
#include "engine/RuleEnvironment.h"
#include "engine/Tcl80.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

// A "Multi-Value" clause: the token, the operator up to the next double
// quote, and the quoted value. Without an opening quote the clause is the
// token alone and compares nothing; without a closing one the value runs to
// the end of the original text.
struct CClause {
    std::string strText;
    std::string strValue;
    bool bQuoted = false;
};

// Fills `clause` (whose room is reused from reference to reference).
void ReadClause(const CRewriteText& text, const CRewriteText::CReference& ref, CClause& clause) {
    const std::string& s = text.Text();
    std::size_t after = ref.nStart + ref.strToken.size();
    std::size_t open = text.FindOriginal('"', after);
    if (open == std::string::npos) {
        clause.strText = ref.strToken;
        clause.strValue.clear();
        clause.bQuoted = false;
        return;
    }
    clause.bQuoted = true;
    std::size_t close = text.FindOriginal('"', open + 1);
    std::size_t end = close;
    if (close == std::string::npos) {
        end = text.OriginalEnd(open + 1);
        AssignBytes(clause.strText, s.data() + ref.nStart, end - ref.nStart);
        AssignBytes(clause.strValue, s.data() + open + 1, end - open - 1);
        return;
    }
    AssignBytes(clause.strText, s.data() + ref.nStart, close + 1 - ref.nStart);
    AssignBytes(clause.strValue, s.data() + open + 1, close - open - 1);
}

// What one byte may need from the date rules.
constexpr unsigned char kUpper = 1;      // a Latin capital
constexpr unsigned char kDateStart = 2;  // may start "#", "now", "month", "year" or "day"
constexpr std::array<unsigned char, 256> kCharFlags = [] {
    std::array<unsigned char, 256> flags{};
    for (int c = 'A'; c <= 'Z'; ++c) flags[c] = kUpper;
    for (unsigned char c : {'#', 'n', 'm', 'y', 'd', 'N', 'M', 'Y', 'D'}) flags[c] |= kDateStart;
    return flags;
}();

// Latin capitals to lower case, in place. Gives where the first byte that
// may start date notation is, npos when there is none: most texts then need
// nothing more.
std::size_t LowerCase(std::string& s) {
    std::size_t nFirst = std::string::npos;
    for (std::size_t n = 0; n < s.size(); ++n) {
        unsigned char flags = kCharFlags[static_cast<unsigned char>(s[n])];
        if (flags == 0)
            continue;
        if (flags & kUpper)
            s[n] = static_cast<char>(s[n] - 'A' + 'a');
        if ((flags & kDateStart) && nFirst == std::string::npos)
            nFirst = n;
    }
    return nFirst;
}

}  // namespace

// Blanks outside double quotes dropped, written into `out` (its room reused).
// A quoted stretch (the knowledge base's values, often long) is copied whole.
void RemoveConditionBlanks(std::string_view text, std::string& out) {
    out.resize(text.size());
    char* q = out.data();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        char c = *p++;
        if (c == '"') {
            const void* pClose = std::memchr(p, '"', static_cast<std::size_t>(end - p));
            const char* pStop = pClose ? static_cast<const char*>(pClose) + 1 : end;
            *q++ = c;
            std::memcpy(q, p, static_cast<std::size_t>(pStop - p));
            q += pStop - p;
            p = pStop;
            continue;
        }
        if (c == ' ' || c == '\r' || c == '\n')
            continue;
        *q++ = c;
    }
    out.resize(static_cast<std::size_t>(q - out.data()));
}

// Whether the (lower-cased) text holds anything the date rules rewrite:
// "now", a date function's name or a "#". One pass, where looking for each
// word in turn would read a condition five times.
bool HoldsDateNotation(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    auto startsWith = [&](const char* pszWord, std::size_t nLength) {
        return static_cast<std::size_t>(end - p) >= nLength &&
               std::memcmp(p, pszWord, nLength) == 0;
    };
    for (; p < end; ++p) {
        switch (*p) {
            case '#':
                return true;
            case 'n':
                if (startsWith("now", 3))
                    return true;
                break;
            case 'm':
                if (startsWith("month", 5))
                    return true;
                break;
            case 'y':
                if (startsWith("year", 4))
                    return true;
                break;
            case 'd':
                if (startsWith("day", 3))
                    return true;
                break;
            default:
                break;
        }
    }
    return false;
}

void LowerLatin(std::string& s) {
    LowerCase(s);
}

std::string TranslateCondition(CRule& rule, std::string_view strCondition) {
    CRuleBuffers buffers;
    return TranslateCondition(rule, strCondition, buffers);
}

std::string TranslateCondition(CRule& rule, std::string_view strCondition, CRuleBuffers& buffers) {
    CZenkorDoc& doc = *rule.m_pDoc;
    std::string strText = std::exchange(buffers.strText, std::string());
    RemoveConditionBlanks(strCondition, strText);
    CRewriteText text(std::move(strText), std::exchange(buffers.strMask, std::string()));
    CRewriteText::CReference ref;
    CClause clause;
    std::string strWith;  // a quoted value or an ask marker
    while (text.NextReference('@', CConditionNameEnd(), ref)) {
        const CValueList* pSlot = FindSlot(doc, CSlotKey(ref.Concept(), ref.Property()));
        if (pSlot == nullptr) {
            std::string strDefault = GetDefaultValue(doc, ref.Concept(), ref.Property());
            if (strDefault.empty()) {
                strWith.assign(1, '$');
                strWith.append(ref.Concept()).append(1, '.').append(ref.Property());
                text.ReplaceAll(ref.strToken, strWith, false);
            } else {
                text.ReplaceAll(ref.strToken, strDefault, false);
                AssignValue(doc, ref.Concept(), ref.Property(), strDefault);
            }
            continue;
        }
        // Compared as a view: its length first, not a strlen and a compare.
        std::string_view strType = LookupType(doc, ref.Concept(), ref.Property());
        if (IsMultiValueType(strType)) {
            ReadClause(text, ref, clause);
            bool bMember = clause.bQuoted && SlotHolds(*pSlot, clause.strValue);
            const char* pszResult =
                bMember ? (clause.strText.find("!=") != std::string::npos ? "1>1" : "1==1")
                        : (clause.strText.find('!') != std::string::npos ? "1==1" : "1>1");
            text.ReplaceAll(clause.strText, pszResult, false);
        } else {
            OperandOf(PeekFirstValue(*pSlot), IsBareType(strType), strWith);
            text.ReplaceAll(ref.strToken, strWith, false);
        }
    }
    buffers.strMask = text.TakeMask();
    return ApplyDateRules(rule, ResolveAskMarkers(rule, text.TakeText()));
}

long long DayNumberOfLiteral(CRule& rule, std::string_view strLiteral) {
    const CTcl80& tcl = EnvironmentOf(rule).tcl;
    std::string_view content = strLiteral;
    if (!content.empty() && content.front() == '#')
        content.remove_prefix(1);
    if (!content.empty() && content.back() == '#')
        content.remove_suffix(1);
    // day "/" month "/" year; a missing part reads as empty text.
    std::size_t s1 = content.find('/');
    std::string_view day = content.substr(0, s1);
    std::string_view month;
    std::string_view year;
    if (s1 != std::string_view::npos) {
        std::size_t s2 = content.find('/', s1 + 1);
        month = content.substr(s1 + 1,
                               s2 == std::string_view::npos ? std::string_view::npos : s2 - s1 - 1);
        if (s2 != std::string_view::npos)
            year = content.substr(s2 + 1);
    }
    return DayNumber(WidenYear(tcl.EvalInteger(year)), tcl.EvalInteger(month),
                     tcl.EvalInteger(day));
}

std::string ApplyDateRules(CRule& rule, std::string strText) {
    std::string s = std::move(strText);
    // Most conditions hold no date at all.
    std::size_t nFirst = LowerCase(s);
    if (nFirst == std::string::npos || !HoldsDateNotation(std::string_view(s).substr(nFirst)))
        return s;
    CRuleEnvironment env = EnvironmentOf(rule);

    if (s.find("now") != std::string::npos) {
        if (CFiringRecorder* pRecorder = CFiringRecorder::Current())
            pRecorder->OnOutside();
        CDateTime now = env.clock.Now();
        char today[64];
        std::snprintf(today, sizeof today, "#%d/%d/%d#", now.nDay, now.nMonth, now.nYear);
        ReplaceAll(s, "now", today);
    }

    for (std::string_view keyword :
         {std::string_view("month"), std::string_view("year"), std::string_view("day")}) {
        for (std::size_t k = s.find(keyword); k != std::string::npos; k = s.find(keyword)) {
            std::size_t argStart = k + keyword.size();
            std::size_t close = s.find(')', argStart);
            std::size_t argEnd = close == std::string::npos ? s.size() : close + 1;
            std::string arg = s.substr(argStart, argEnd - argStart);
            // Without a date literal in its argument a function gives 0.
            long long value = 0;
            std::size_t h1 = arg.find('#');
            std::size_t h2 = h1 == std::string::npos ? std::string::npos : arg.find('#', h1 + 1);
            if (h2 != std::string::npos) {
                std::string literal = arg.substr(h1, h2 - h1 + 1);
                std::string offset = arg;
                offset.replace(h1, literal.size(), "0");
                CCivilDate date = DateOfDayNumber(DayNumberOfLiteral(rule, literal) +
                                                  env.tcl.EvalInteger(offset));
                value =
                    keyword == "month" ? date.nMonth : (keyword == "year" ? date.nYear : date.nDay);
            }
            s.replace(k, argEnd - k, std::to_string(value));
        }
    }

    for (std::size_t p = s.find('#'); p != std::string::npos; p = s.find('#')) {
        std::size_t q = s.find('#', p + 1);
        if (q == std::string::npos)
            break;  // a "#" without its partner stays
        std::string literal = s.substr(p, q - p + 1);
        std::string number = std::to_string(DayNumberOfLiteral(rule, literal));
        ReplaceAll(s, Quoted(literal), number);
        ReplaceAll(s, literal, number);
    }
    return s;
}
