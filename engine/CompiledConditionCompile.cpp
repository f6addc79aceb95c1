#include "engine/CompiledCondition.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/Action.h"
#include "engine/ClauseText.h"
#include "engine/FiringRecorder.h"
#include "engine/Notation.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/Value.h"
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
    std::string strClause;      // "Multi-Value": the clause text
    std::string strComparison;  // "Multi-Value": the operator characters
    std::string strValue;       // "Multi-Value": the compared value
};

bool IsComparison(CTcl80::Op op) {
    switch (op) {
        case CTcl80::Op::Lt:
        case CTcl80::Op::Gt:
        case CTcl80::Op::Le:
        case CTcl80::Op::Ge:
        case CTcl80::Op::Eq:
        case CTcl80::Op::Ne:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Operand, comparison, operand, then "&&" and the same again: a text the
// interpreter reads whatever the operands hold, giving 1 exactly when every
// comparison holds (and never failing, since comparisons cannot).
bool CCompiledConditions::IsComparisonChain(const std::vector<CCompiledCondition::CCode>& codes) {
    using EKind = CCompiledCondition::EKind;
    auto isOperand = [](const CCompiledCondition::CCode& code) {
        return code.nKind == EKind::Value || code.nKind == EKind::Constant;
    };
    if (codes.size() % 4 != 3)
        return false;
    for (std::size_t n = 0; n < codes.size(); n += 4) {
        const auto& op = codes[n + 1];
        bool bComparison =
            op.nKind == EKind::Decided ||
            (op.nKind == EKind::Plain && op.nTok == CTcl80::Tok::Operator && IsComparison(op.nOp));
        if (!isOperand(codes[n]) || !bComparison || !isOperand(codes[n + 2]))
            return false;
        if (n + 3 < codes.size() &&
            !(codes[n + 3].nKind == EKind::Plain && codes[n + 3].nTok == CTcl80::Tok::Operator &&
              codes[n + 3].nOp == CTcl80::Op::And))
            return false;
    }
    return true;
}

CCompiledCondition::EUse CCompiledCondition::UseOf(std::string_view strType) {
    if (IsMultiValueType(strType))
        return EUse::MultiValue;
    if (IsBareType(strType))
        return EUse::Unquoted;
    return EUse::Quoted;
}

CCompiledConditions::CCompiledConditions() = default;
CCompiledConditions::~CCompiledConditions() = default;

CCompiledConditions::CRun::CRun(CCompiledConditions& owner) : m_owner(owner) {
    if (m_owner.m_nRunDepth++ == 0)
        ++m_owner.m_nRun;
}

void CCompiledConditions::Clear() {
    m_mapRules.clear();
    m_mapClusters.clear();
    m_pLastCluster = nullptr;
    m_pLastEntries = nullptr;
    ClearParts();
}

std::uint32_t CCompiledConditions::InternRef(std::string_view strConcept,
                                             std::string_view strProperty, const CZenkorDoc& doc) {
    // The names' lengths keep "a-b"."c" and "a"."b-c" apart.
    std::string name = std::to_string(strConcept.size());
    name.append(":").append(strConcept).append(strProperty);
    auto it = m_mapShared.find(name);
    if (it != m_mapShared.end())
        return it->second;
    auto nShared = static_cast<std::uint32_t>(m_listShared.size());
    const CSharedRef* pBefore = m_listShared.data();
    CSharedRef& ref = m_listShared.emplace_back();
    if (m_listShared.data() != pBefore)
        for (CSharedRef& moved : m_listShared) moved.PointToken();
    ref.strConcept.assign(strConcept);
    ref.strProperty.assign(strProperty);
    ref.strKey = SlotKey(strConcept, strProperty);
    ref.nKeyHash = CWorkingMemory::HashKey(ref.strKey);
    m_mapSharedByHash.emplace(ref.nKeyHash, nShared);
    m_mapShared.emplace(std::move(name), nShared);
    Found(nShared, doc);
    return nShared;
}

bool CCompiledConditions::Unchanged(const CSharedRef& ref, const CZenkorDoc& doc) {
    // While the concept map keeps its version the concept found is still in
    // it (and so alive), and its property map can be asked for its own.
    return ref.pConcepts == &doc.m_mapConcepts &&
           ref.nConceptsVersion == doc.m_mapConcepts.GetVersion() &&
           (ref.pConcept == nullptr ||
            ref.nPropertiesVersion == ref.pConcept->m_mapProperties.GetVersion());
}

CCompiledConditions::CSharedRef& CCompiledConditions::Found(std::uint32_t nShared,
                                                            const CZenkorDoc& doc) {
    CSharedRef& ref = m_listShared[nShared];
    // The knowledge base stays as it is during a run.
    if (ref.nFound == m_nRun)
        return ref;
    ref.nFound = m_nRun;
    if (!Unchanged(ref, doc)) {
        ref.pProperty = FindProperty(doc, ref.strConcept, ref.strProperty, ref.pConcept);
        ref.pConcepts = &doc.m_mapConcepts;
        ref.nConceptsVersion = doc.m_mapConcepts.GetVersion();
        ref.nPropertiesVersion = ref.pConcept ? ref.pConcept->m_mapProperties.GetVersion() : 0;
    }
    // A type may be changed in place.
    ref.nUse = CCompiledCondition::UseOf(ref.pProperty ? std::string_view(ref.pProperty->GetType())
                                                       : std::string_view());
    return ref;
}

std::uint32_t CCompiledConditions::InternText(std::string_view strText) {
    auto it = m_mapTexts.find(strText);
    if (it != m_mapTexts.end())
        return it->second;
    auto nText = static_cast<std::uint32_t>(m_texts.size());
    const std::string& stored = m_texts.emplace_back(strText);
    m_mapTexts.emplace(std::string_view(stored), nText);
    return nText;
}

std::uint32_t CCompiledConditions::InternConstant(const CExprToken& token) {
    // Equal tokens read from equal texts: the kind, the value and the spelling tell them.
    std::string key(1, static_cast<char>(token.nTok));
    key.push_back(static_cast<char>(token.value.nKind));
    char bits[sizeof token.value.n];
    std::memcpy(bits, &token.value.n, sizeof bits);
    key.append(bits, sizeof bits).append(token.value.Text());
    auto it = m_mapConstants.find(key);
    if (it != m_mapConstants.end())
        return it->second;
    CExprToken pooled = token;
    if (token.value.nLen > 0)
        pooled.value.pText = m_texts[InternText(token.value.Text())].data();
    // The constants and their words stay in step even when room runs out.
    m_constants.reserve(m_constants.size() + 1);
    m_constantWords.reserve(m_constants.size() + 1);
    auto nConstant = static_cast<std::uint32_t>(m_constants.size());
    m_constants.push_back(pooled);
    m_constantWords.push_back(TextWord(pooled.value));
    m_mapConstants.emplace(std::move(key), nConstant);
    return nConstant;
}

std::unique_ptr<CCompiledCondition> CCompiledConditions::Compile(std::string_view strCondition,
                                                                 CZenkorDoc& doc) {
    using EKind = CCompiledCondition::EKind;
    std::unique_ptr<CCompiledCondition> pCompiled(new CCompiledCondition);
    CCompiledCondition& c = *pCompiled;
    std::string s;
    RemoveConditionBlanks(strCondition, s);
    // Ask markers and dates take the textual path.
    if (HoldsAny(s, "$#"))
        return nullptr;

    // The references, left to right: every "@" outside quotes starts one,
    // none stands inside quotes.
    std::vector<COccurrence> occurrences;
    std::vector<std::pair<std::string_view, std::string_view>> names;  // of c.m_listRefs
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
        std::string_view strConcept = token.substr(1, dot - p - 1);
        std::string_view strProperty = token.substr(dot - p + 1);
        COccurrence occurrence;
        occurrence.nStart = p;
        occurrence.nEnd = end;
        auto found = std::find(names.begin(), names.end(), std::pair(strConcept, strProperty));
        occurrence.nRef = static_cast<std::size_t>(found - names.begin());
        if (found == names.end()) {
            std::uint32_t nShared = InternRef(strConcept, strProperty, doc);
            c.m_listRefs.push_back({nShared, m_listShared[nShared].nUse});
            names.emplace_back(strConcept, strProperty);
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
            occurrence.strComparison = s.substr(end, open - end);
            occurrence.strValue = s.substr(open + 1, close - open - 1);
            p = close;  // the value's quotes are passed over
        } else {
            p = end - 1;
        }
        occurrences.push_back(std::move(occurrence));
    }
    if (bQuoted || c.m_listRefs.size() > UINT16_MAX)
        return nullptr;
    // Replacement is by plain text: a token that also occurs elsewhere (the
    // beginning of a longer one) would be replaced there too.
    for (std::size_t r = 0; r < names.size(); ++r) {
        std::size_t nUses = static_cast<std::size_t>(std::count_if(
            occurrences.begin(), occurrences.end(), [&](const auto& o) { return o.nRef == r; }));
        std::string token = "@";
        token.append(names[r].first).append(".").append(names[r].second);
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
            c.m_listLookups.push_back(static_cast<std::uint16_t>(o.nRef));
        }
    }

    // Ask markers are resolved clause by clause, the text cut at every "&"
    // and "|": only conditions whose clauses that cannot cut are decided here
    // with slots absent.
    // Markers are also resolved before the text is lowered: only a condition
    // whose texts lowering leaves as they are decides the same both ways.
    c.m_bAbsentCandidate = occurrences.size() == c.m_listRefs.size();
    {
        bool bInQuotes = false;
        std::size_t nOccurrence = 0;
        for (std::size_t p = 0; p < s.size(); ++p) {
            if (nOccurrence < occurrences.size() && p == occurrences[nOccurrence].nStart) {
                const COccurrence& o = occurrences[nOccurrence++];
                if (HoldsCapital(o.strValue))
                    c.m_bAbsentCandidate = false;
                p = o.nEnd - 1;
                continue;
            }
            char ch = s[p];
            if (ch == '"')
                bInQuotes = !bInQuotes;
            else if ((bInQuotes && (ch == '&' || ch == '|')) || (ch >= 'A' && ch <= 'Z'))
                c.m_bAbsentCandidate = false;
        }
    }

    // The tokens: constants as the interpreter reads the lower-cased text,
    // with a place for each substituted value or decided clause.
    std::string lowered = s;
    LowerLatin(lowered);
    std::string_view text = lowered;
    std::vector<CExprToken> tokens;
    auto addToken = [&c, this](const CExprToken& token) {
        if (token.nTok == CTcl80::Tok::Number || token.nTok == CTcl80::Tok::String)
            c.m_codes.push_back({EKind::Constant, token.nTok, token.nOp, InternConstant(token)});
        else
            c.m_codes.push_back({EKind::Plain, token.nTok, token.nOp, 0});
    };
    std::size_t nFrom = 0;
    auto addConstants = [&](std::size_t nTo) {
        std::string_view constants = text.substr(nFrom, nTo - nFrom);
        tokens.clear();
        if (HoldsDateNotation(constants) || !CTcl80::Tokenize(constants, tokens))
            return false;
        for (const CExprToken& token : tokens) addToken(token);
        return true;
    };
    CExprToken one;
    CTcl80::ReadNumberToken("1", one);
    for (const COccurrence& o : occurrences) {
        if (!addConstants(o.nStart))
            return nullptr;
        auto nRef = static_cast<std::uint32_t>(o.nRef);
        if (c.m_listRefs[o.nRef].nUse == EUse::MultiValue) {
            CCompiledCondition::CDecided decided;
            decided.nRef = nRef;
            decided.nValue = InternText(o.strValue);
            decided.bNotEqual = o.strClause.find("!=") != std::string::npos;
            decided.bBang = o.strClause.find('!') != std::string::npos;
            // Asked about, the clause reads "" <comparison> "value", lowered.
            std::vector<CExprToken> ops;
            std::string value = o.strValue;
            LowerLatin(value);
            if (CTcl80::Tokenize(o.strComparison, ops) && ops.size() == 1 &&
                ops[0].nTok == CTcl80::Tok::Operator && IsComparison(ops[0].nOp) &&
                !HoldsDateNotation(value)) {
                CExprToken quoted;
                CTcl80::QuotedToken(value, quoted);
                decided.bAbsentOk = true;
                decided.nAbsentOp = ops[0].nOp;
                decided.nLowered = InternConstant(quoted);
            } else {
                c.m_bAbsentCandidate = false;
            }
            addToken(one);
            c.m_codes.push_back({EKind::Decided, CTcl80::Tok::Operator, CTcl80::Op::Eq,
                                 static_cast<std::uint32_t>(c.m_listDecided.size())});
            addToken(one);
            c.m_listDecided.push_back(decided);
        } else {
            c.m_codes.push_back({EKind::Value, CTcl80::Tok::End, CTcl80::Op::Mul, nRef});
            c.m_listRefs[o.nRef].bValue = true;
        }
        nFrom = o.nEnd;
    }
    if (!addConstants(text.size()))
        return nullptr;
    if (c.m_listRefs.size() > UINT16_MAX || c.m_listLookups.size() > UINT16_MAX ||
        c.m_listDecided.size() > UINT16_MAX || c.m_codes.size() > UINT16_MAX)
        return nullptr;
    return pCompiled;
}
