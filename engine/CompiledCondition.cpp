#include "engine/CompiledCondition.h"

#include <algorithm>
#include <cstring>

#include "engine/Notation.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Rule.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

// Characters after which a substituted value starts a token of its own: the
// token before it ends there whatever follows.
bool EndsTokenBefore(char c) {
    return IsConditionOperator(c) || c == '(' || c == '\t' || c == '\v' || c == '\f';
}

bool HoldsAny(std::string_view text, const char* pszChars) {
    return text.find_first_of(pszChars) != std::string_view::npos;
}

bool IsPlainNumber(std::string_view value) {
    return !value.empty() && std::all_of(value.begin(), value.end(),
                                         [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::size_t CountOccurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string_view::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// One reference of the condition, as the scan finds it.
struct COccurrence {
    std::size_t nStart = 0;
    std::size_t nEnd = 0;  // after the token, or after a "Multi-Value" clause
    std::size_t nRef = 0;
    std::string strClause;  // "Multi-Value": the clause text
    std::string strValue;   // "Multi-Value": the compared value
};

// The cursors the compiler's own lookups must not move.
class CCursorGuard {
  public:
    explicit CCursorGuard(CZenkorDoc& doc)
        : m_doc(doc), m_pConcept(doc.m_pCurConcept), m_pProperty(doc.m_pCurProperty) {}
    ~CCursorGuard() {
        m_doc.m_pCurConcept = m_pConcept;
        m_doc.m_pCurProperty = m_pProperty;
    }
    CCursorGuard(const CCursorGuard&) = delete;
    CCursorGuard& operator=(const CCursorGuard&) = delete;

  private:
    CZenkorDoc& m_doc;
    CConcept* m_pConcept;
    CProperty* m_pProperty;
};

}  // namespace

CCompiledCondition::EUse CCompiledCondition::UseOf(std::string_view strType) {
    if (strType == "Multi-Value")
        return EUse::MultiValue;
    if (strType == "integer" || strType == "real" || strType == "date")
        return EUse::Unquoted;
    return EUse::Quoted;
}

std::unique_ptr<CCompiledCondition> CCompiledCondition::Compile(std::string_view strCondition,
                                                                CZenkorDoc& doc) {
    std::unique_ptr<CCompiledCondition> pCompiled(new CCompiledCondition);
    CCompiledCondition& c = *pCompiled;
    c.m_strSource.assign(strCondition);
    std::string s;
    RemoveConditionBlanks(strCondition, s);
    // Ask markers and dates take the textual path.
    if (HoldsAny(s, "$#"))
        return nullptr;

    // The references, left to right: every "@" outside quotes starts one,
    // none stands inside quotes.
    std::vector<COccurrence> occurrences;
    {
        CCursorGuard guard(doc);
        bool bQuoted = false;
        for (std::size_t p = 0; p < s.size(); ++p) {
            char ch = s[p];
            if (ch == '"') {
                bQuoted = !bQuoted;
                continue;
            }
            if (ch != '@')
                continue;
            if (bQuoted || (p > 0 && !EndsTokenBefore(s[p - 1])))
                return nullptr;
            std::size_t dot = s.find('.', p + 1);
            if (dot == std::string::npos)
                return nullptr;
            std::size_t end = dot + 1;
            while (end < s.size() && !IsConditionOperator(s[end])) ++end;
            std::string_view token = std::string_view(s).substr(p, end - p);
            if (HoldsAny(token.substr(1), "\"@"))
                return nullptr;
            COccurrence occurrence;
            occurrence.nStart = p;
            occurrence.nEnd = end;
            auto found = std::find_if(c.m_listRefs.begin(), c.m_listRefs.end(), [&](const auto& r) {
                return r.strKey.size() + 1 == token.size() &&
                       r.strConcept == token.substr(1, dot - p - 1) &&
                       r.strProperty == token.substr(dot - p + 1);
            });
            occurrence.nRef = static_cast<std::size_t>(found - c.m_listRefs.begin());
            if (found == c.m_listRefs.end()) {
                CReference ref;
                ref.strConcept = s.substr(p + 1, dot - p - 1);
                ref.strProperty = s.substr(dot + 1, end - dot - 1);
                ref.strKey = SlotKey(ref.strConcept, ref.strProperty);
                ref.nUse = UseOf(LookupType(doc, ref.strConcept, ref.strProperty));
                c.m_listRefs.push_back(std::move(ref));
            }
            if (c.m_listRefs[occurrence.nRef].nUse == EUse::MultiValue) {
                // Token, comparison up to the next quote, quoted value.
                std::size_t open = s.find('"', end);
                std::size_t close = open == std::string::npos ? open : s.find('"', open + 1);
                if (close == std::string::npos || open == end ||
                    s.find_first_not_of("=!<>", end) != open)
                    return nullptr;
                occurrence.nEnd = close + 1;
                if (occurrence.nEnd < s.size() && !EndsTokenBefore(s[occurrence.nEnd]))
                    return nullptr;
                occurrence.strClause = s.substr(p, close + 1 - p);
                occurrence.strValue = s.substr(open + 1, close - open - 1);
                p = close;  // the value's quotes are passed over
            } else {
                p = end - 1;
            }
            occurrences.push_back(std::move(occurrence));
        }
        if (bQuoted)
            return nullptr;
    }
    // Replacement is by plain text: a token that also occurs elsewhere (the
    // beginning of a longer one) would be replaced there too.
    for (std::size_t r = 0; r < c.m_listRefs.size(); ++r) {
        std::size_t nUses = static_cast<std::size_t>(std::count_if(
            occurrences.begin(), occurrences.end(), [&](const auto& o) { return o.nRef == r; }));
        std::string token = "@" + c.m_listRefs[r].strConcept + "." + c.m_listRefs[r].strProperty;
        if (CountOccurrences(s, token) != nUses)
            return nullptr;
    }

    // The translation looks each token up once, each distinct "Multi-Value"
    // clause once, in order of appearance.
    {
        std::vector<bool> seen(c.m_listRefs.size(), false);
        std::vector<std::string_view> clauses;
        for (const COccurrence& o : occurrences) {
            if (c.m_listRefs[o.nRef].nUse == EUse::MultiValue) {
                if (std::find(clauses.begin(), clauses.end(), o.strClause) != clauses.end())
                    continue;
                clauses.push_back(o.strClause);
            } else if (seen[o.nRef]) {
                continue;
            }
            seen[o.nRef] = true;
            c.m_listLookups.push_back(o.nRef);
        }
    }

    // The tokens: constants as the interpreter reads the lower-cased text,
    // with a place for each substituted value or decided clause.
    c.m_strText = s;
    LowerLatin(c.m_strText);
    std::string_view text = c.m_strText;
    static const char kOne[] = "1";
    std::size_t nFrom = 0;
    auto addConstants = [&](std::size_t nTo) {
        std::string_view constants = text.substr(nFrom, nTo - nFrom);
        return !HoldsDateNotation(constants) && CTcl80::Tokenize(constants, c.m_tokens);
    };
    for (const COccurrence& o : occurrences) {
        if (!addConstants(o.nStart))
            return nullptr;
        CPatch patch;
        patch.nRef = o.nRef;
        patch.bDecided = c.m_listRefs[o.nRef].nUse == EUse::MultiValue;
        if (patch.bDecided) {
            CExprToken one;
            CTcl80::ReadNumberToken(std::string_view(kOne, 1), one);
            CExprToken comparison;
            comparison.nTok = CTcl80::Tok::Operator;
            c.m_tokens.push_back(one);
            patch.nToken = c.m_tokens.size();
            c.m_tokens.push_back(comparison);
            c.m_tokens.push_back(one);
            patch.strValue = o.strValue;
            patch.bNotEqual = o.strClause.find("!=") != std::string::npos;
            patch.bBang = o.strClause.find('!') != std::string::npos;
        } else {
            patch.nToken = c.m_tokens.size();
            c.m_tokens.emplace_back();
        }
        c.m_listPatches.push_back(std::move(patch));
        nFrom = o.nEnd;
    }
    if (!addConstants(text.size()))
        return nullptr;
    return pCompiled;
}

std::optional<bool> CCompiledCondition::Evaluate(CZenkorDoc& doc, const CTcl80& tcl, bool& bStale) {
    // An absent slot brings a default or an ask marker: textual.
    for (CReference& ref : m_listRefs) {
        ref.pSlot = FindSlot(doc, ref.strKey);
        if (ref.pSlot == nullptr)
            return std::nullopt;
    }
    for (std::size_t nRef : m_listLookups) {
        CReference& ref = m_listRefs[nRef];
        if (UseOf(LookupType(doc, ref.strConcept, ref.strProperty)) != ref.nUse) {
            bStale = true;
            return std::nullopt;
        }
    }
    for (const CPatch& patch : m_listPatches) {
        CReference& ref = m_listRefs[patch.nRef];
        CExprToken& token = m_tokens[patch.nToken];
        if (patch.bDecided) {
            bool bHolds = SlotHolds(*ref.pSlot, patch.strValue) ? !patch.bNotEqual : patch.bBang;
            token.nOp = bHolds ? CTcl80::Op::Eq : CTcl80::Op::Gt;
            continue;
        }
        std::string_view value = PeekFirstValue(*ref.pSlot);
        if (ref.nUse == EUse::Unquoted) {
            if (!IsPlainNumber(value) || !CTcl80::ReadNumberToken(value, token))
                return std::nullopt;
            continue;
        }
        if (HoldsAny(value, "\"$#"))
            return std::nullopt;
        if (std::any_of(value.begin(), value.end(),
                        [](char ch) { return ch >= 'A' && ch <= 'Z'; })) {
            ref.strLowered.assign(value);
            LowerLatin(ref.strLowered);
            value = ref.strLowered;
        }
        if (HoldsDateNotation(value))
            return std::nullopt;
        CTcl80::QuotedToken(value, token);
    }
    return tcl.EvalCondition(m_tokens.data(), m_tokens.size()) == 1;
}

std::optional<bool> CCompiledConditions::Evaluate(const CRule& rule, CZenkorDoc& doc,
                                                  const CTcl80& tcl) {
    return Evaluate(rule, doc, tcl, m_mapRules[&rule]);
}

std::vector<CCompiledConditions::CEntry>& CCompiledConditions::ClusterEntries(const void* pCluster,
                                                                              std::size_t nRules) {
    std::vector<CEntry>& entries = m_mapClusters[pCluster];
    if (entries.size() != nRules)
        entries.resize(nRules);
    return entries;
}

std::optional<bool> CCompiledConditions::Evaluate(const CRule& rule, CZenkorDoc& doc,
                                                  const CTcl80& tcl, CEntry& entry) {
    if (entry.pRule != &rule || entry.strSource != rule.m_strCondition) {
        entry.pRule = &rule;
        entry.strSource = rule.m_strCondition;
        entry.pCompiled = CCompiledCondition::Compile(rule.m_strCondition, doc);
    }
    if (entry.pCompiled == nullptr)
        return std::nullopt;
    bool bStale = false;
    std::optional<bool> held = entry.pCompiled->Evaluate(doc, tcl, bStale);
    if (bStale)
        entry.pCompiled = CCompiledCondition::Compile(rule.m_strCondition, doc);
    if (held)
        ++m_nCompiledFirings;
    return held;
}
