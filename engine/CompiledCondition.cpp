/*
 * Decides rule conditions from a compiled form, so that a firing need not rewrite and parse the
 * condition text. Evaluate checks a rule's entry against its present text, has Make build it again
 * when it differs, and tries the quickest route that applies: DecideStanding inside EvaluatePlain,
 * EvaluatePlain itself, or the general Evaluate with DecideWithAbsentSlots. Entries hold offsets
 * into arrays common to all rules. Slots and tokens are kept in CSharedRef records that conditions
 * share, and are reused while the memory, run and generation they were read under still stand. An
 * empty result leaves the condition to the textual path.
 */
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

// Digits and points only, and at least one character. A sign or an exponent fails, so "-5" sends
// the condition down the textual path, while "3.5" goes on to ReadNumberToken, which has the last
// word on forms such as "1.2.3".
bool IsPlainNumber(std::string_view value) {
    return !value.empty() && std::all_of(value.begin(), value.end(),
                                         [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// Whether a comparison operator holds for operands ordered so.
bool Holds(CTcl80::Op op, int nOrder) {
    switch (op) {
        case CTcl80::Op::Lt:
            return nOrder < 0;
        case CTcl80::Op::Gt:
            return nOrder > 0;
        case CTcl80::Op::Le:
            return nOrder <= 0;
        case CTcl80::Op::Ge:
            return nOrder >= 0;
        case CTcl80::Op::Eq:
            return nOrder == 0;
        default:
            return nOrder != 0;
    }
}

// Whether the comparison holds between the operands, as the interpreter
// compares them, with each operand's TextWord at hand; two texts compared for
// equality need no ordering. In line where rules are decided: it runs for
// every clause of every rule.
inline bool CompareWithWords(CTcl80::Op op, const CExprOperand& a, std::uint64_t nWordA,
                             const CExprOperand& b, std::uint64_t nWordB) {
    if ((op == CTcl80::Op::Eq || op == CTcl80::Op::Ne) && a.nKind == CExprOperand::Str &&
        b.nKind == CExprOperand::Str) {
        constexpr std::size_t kWord = sizeof nWordA;
        // Lengths are compared as well as words because the words are zero-padded: a text and the
        // same text with a zero byte added can share a word. For two 9-byte texts the word settles
        // the first 8 bytes and memcmp the one left; up to 8 bytes memcmp is not reached.
        bool bEqual =
            a.nLen == b.nLen && nWordA == nWordB &&
            (a.nLen <= kWord || std::memcmp(a.pText + kWord, b.pText + kWord, a.nLen - kWord) == 0);
        return bEqual == (op == CTcl80::Op::Eq);
    }
    return Holds(op, CTcl80::CompareOperands(a, b));
}

// The same where the words are not kept.
bool Compare(CTcl80::Op op, const CExprOperand& a, const CExprOperand& b) {
    return CompareWithWords(op, a, TextWord(a), b, TextWord(b));
}

}  // namespace

const CValueList* CCompiledConditions::SlotOf(CSharedRef& ref, const CZenkorDoc& doc) {
    const CWorkingMemory* pMemory = doc.m_pWorkingMemory.get();
    if (pMemory == nullptr)
        return nullptr;
    // The version guards the slot pointer, and a null kept from an earlier lookup is as good an
    // answer as a slot: the key was absent then and still is. Changed values are a separate
    // matter, guarded by the change count in ValueToken.
    if (ref.pMemory == pMemory && ref.nMemoryVersion == pMemory->GetVersion())
        return ref.pSlot;
    return LookUpSlot(ref, *pMemory);
}

const CValueList* CCompiledConditions::LookUpSlot(CSharedRef& ref, const CWorkingMemory& memory) {
    ref.pSlot = memory.FindList(ref.strKey, ref.nKeyHash);
    ref.pMemory = &memory;
    ref.nMemoryVersion = memory.GetVersion();
    return ref.pSlot;
}

inline const CExprToken* CCompiledConditions::ValueToken(CSharedRef& ref, EUse nUse,
                                                         const CValueList& slot,
                                                         const CWorkingMemory& memory) {
    // Only the first value of a slot is substituted. An empty slot gives a null pointer, which
    // fails the check below and goes to MakeToken, where it counts as empty text.
    const CValue* pFirst = slot.GetSize() == 0 ? nullptr : slot.GetValue(0);
    // Within a run, and with working memory unchanged, the same value object
    // and text are the same value.
    if (ref.nTokenRun == m_nRun && ref.nTokenChanges == memory.GetChangeCount() &&
        ref.pTokenMemory == &memory && ref.pFirst == pFirst && ref.nTokenUse == nUse && pFirst &&
        ref.pText == pFirst->GetText().data() && ref.nLength == pFirst->GetText().size())
        return ref.bTextual ? nullptr : &ref.token;
    return MakeToken(ref, nUse, pFirst, memory);
}

const CExprToken* CCompiledConditions::MakeToken(CSharedRef& ref, EUse nUse, const CValue* pFirst,
                                                 const CWorkingMemory& memory) {
    ref.nValidRun = 0;  // what EvaluatePlain keeps of the token is made again there
    std::string_view value = pFirst ? std::string_view(pFirst->GetText()) : std::string_view();
    // Across runs (and after a change) an equal text is the same value.
    const bool bSame =
        ref.bToken && ref.nTokenUse == nUse && value == std::string_view(ref.strSeen);
    ref.nTokenRun = m_nRun;
    ref.pTokenMemory = &memory;
    ref.nTokenChanges = memory.GetChangeCount();
    ref.pFirst = pFirst;
    ref.pText = value.data();
    ref.nLength = value.size();
    if (bSame)
        return ref.bTextual ? nullptr : &ref.token;
    // The token holds the copy, never the value's own text.
    ref.bToken = true;
    ref.nTokenUse = nUse;
    // Textual until proven otherwise: each early return of null below leaves this set, so the
    // verdict is kept with strSeen and an equal text met later is turned away without being
    // scanned again.
    ref.bTextual = true;
    ref.bLowered = false;
    ref.strSeen.assign(value);
    value = ref.strSeen;
    if (nUse == EUse::Unquoted) {
        if (!IsPlainNumber(value) || !CTcl80::ReadNumberToken(value, ref.token))
            return nullptr;
        ref.bTextual = false;
        ref.nWord = TextWord(ref.token.value);
        return &ref.token;
    }
    // One pass tells what the value needs: quotes, "$" and "#" take the
    // textual path; capitals are lowered; only a value that may spell a date
    // word is searched for one.
    bool bUpper = false;
    bool bDateLetter = false;
    for (char ch : value) {
        switch (ch) {
            case '"':
            case '$':
            case '#':
                return nullptr;
            case 'd':
            case 'm':
            case 'n':
            case 'y':
                bDateLetter = true;
                break;
            default:
                bUpper = bUpper || (ch >= 'A' && ch <= 'Z');
                break;
        }
    }
    // The lowered copy lives apart from strSeen, which must stay as read: bSame compares new
    // values with it, and the general Evaluate looks for capitals in it.
    if (bUpper) {
        ref.strLowered.assign(value);
        LowerLatin(ref.strLowered);
        value = ref.strLowered;
        ref.bLowered = true;
    }
    // A capital alone is reason enough to search, as the loop marks only the small date letters.
    // "Paris" is searched after lowering; "oak" is not searched at all.
    if ((bUpper || bDateLetter) && HoldsDateNotation(value))
        return nullptr;
    CTcl80::QuotedToken(value, ref.token);
    ref.bTextual = false;
    ref.nWord = TextWord(ref.token.value);
    return &ref.token;
}

// Brings the validity of the shared references up to date with working memory. When the journal
// can name the keys changed since the last mark, only their references are struck out; when it
// can't, or this is another memory object, the new generation strikes out all of them at once. The
// tokens themselves stay, and MakeToken can still reuse one whose text turns out equal.
void CCompiledConditions::SyncWithMemory(CWorkingMemory& memory) {
    const bool bTold =
        &memory == m_pSynced &&
        memory.ForEachChangeSince(m_mark, [this](std::string_view strKey, std::uint32_t nHash) {
            auto [it, itEnd] = m_mapSharedByHash.equal_range(nHash);
            for (; it != itEnd; ++it)
                if (CSharedRef& ref = m_listShared[it->second]; ref.strKey == strKey)
                    ref.nValidRun = 0;
        });
    if (!bTold)
        ++m_nGeneration;
    m_pSynced = &memory;
    m_mark = memory.GetJournalMark();
    m_nSyncedChanges = memory.GetChangeCount();
    m_nSyncedVersion = memory.GetVersion();
}

inline CWorkingMemory* CCompiledConditions::SyncedMemory(CZenkorDoc& doc) {
    CWorkingMemory* pMemory = doc.m_pWorkingMemory.get();
    if (pMemory && (pMemory != m_pSynced || pMemory->GetChangeCount() != m_nSyncedChanges ||
                    pMemory->GetVersion() != m_nSyncedVersion))
        SyncWithMemory(*pMemory);
    return pMemory;
}

// Decides a plain condition wholly from tokens that earlier evaluations of this run have proved,
// touching neither slots nor property lookups. It needs working memory synced just before and no
// recorder installed, as it reports no reads. The first reference that doesn't stand gives an
// empty result before any cursor has moved, so EvaluatePlain can start afresh.
std::optional<bool> CCompiledConditions::DecideStanding(const CEntry& entry, CZenkorDoc& doc) {
    const CSharedRef* const pShared = m_listShared.data();
    const CCompiledCondition::CRef* const pRefs = m_refs.data() + entry.nRefs;
    const std::uint64_t nRun = m_nRun;
    const std::uint64_t nGeneration = m_nGeneration;
    CConcept* pCursorConcept = nullptr;
    CProperty* pCursorProperty = nullptr;
    for (std::size_t n = 0; n < entry.nRefCount; ++n) {
        const CSharedRef& ref = pShared[pRefs[n].nShared];
        if (ref.nValidRun != nRun || ref.nValidGeneration != nGeneration ||
            ref.nTokenUse != pRefs[n].nUse || ref.nUse != pRefs[n].nUse)
            return std::nullopt;
        // The last concept found wins, and the last property found under a found concept. With A.x
        // and then B.y, where B exists but has no y, the cursors end on B and on x.
        if (ref.pConcept) {
            pCursorConcept = ref.pConcept;
            if (ref.pProperty)
                pCursorProperty = ref.pProperty;
        }
    }
    // What MoveCursors does with no recorder installed.
    if (pCursorConcept) {
        doc.m_pCurConcept = pCursorConcept;
        if (pCursorProperty)
            doc.m_pCurProperty = pCursorProperty;
    }
    const CClause* const pClauses = m_clauses.data() + entry.nClauses;
    for (std::size_t n = 0; n < entry.nClauseCount; ++n) {
        const CClause& clause = pClauses[n];
        if (clause.bShort) {
            const CSharedRef& ref = pShared[pRefs[clause.nShortRef].nShared];
            if (ref.nTokenKind == CExprOperand::Str) {
                // For == "red", a slot holding "red" makes bEqual true and the clause holds, while
                // "green" makes it false and ends the chain, since one failed clause settles the
                // whole condition. For != the same test works with the sense turned round.
                const bool bEqual =
                    ref.nTokenLength == clause.nLength && ref.nWord == clause.nWord;
                if (bEqual != (clause.nOp == CTcl80::Op::Eq))
                    return false;
                continue;
            }
        }
        if (!HoldsStanding(clause, pRefs))
            return false;
    }
    return true;
}

bool CCompiledConditions::HoldsStanding(const CClause& clause,
                                        const CCompiledCondition::CRef* pRefs) const {
    // nLeft and nRight index m_constants for a constant and the entry's own references otherwise.
    // The tokens need no check here, because the caller has already found each reference standing.
    const CSharedRef* pLeft =
        clause.bLeftConstant ? nullptr : &m_listShared[pRefs[clause.nLeft].nShared];
    const CSharedRef* pRight =
        clause.bRightConstant ? nullptr : &m_listShared[pRefs[clause.nRight].nShared];
    return CompareWithWords(clause.nOp, pLeft ? pLeft->token.value : m_constants[clause.nLeft].value,
                            pLeft ? pLeft->nWord : m_constantWords[clause.nLeft],
                            pRight ? pRight->token.value : m_constants[clause.nRight].value,
                            pRight ? pRight->nWord : m_constantWords[clause.nRight]);
}

// Reads and checks the references in order, then decides the clauses. It sets bAbsent at the first
// missing slot, which makes the caller turn to the general Evaluate, and bStale when the
// property's present use differs from the compiled one. An empty result with neither set means
// that a value needs the textual path.
std::optional<bool> CCompiledConditions::EvaluatePlain(const CEntry& entry, CZenkorDoc& doc,
                                                       bool& bStale, bool& bAbsent) {
    CFiringRecorder* pRecorder = CFiringRecorder::Current();
    // Most rules of a run read slots other rules read before them.
    if (pRecorder == nullptr && SyncedMemory(doc) != nullptr)
        if (std::optional<bool> held = DecideStanding(entry, doc))
            return held;
    CSharedRef* const pShared = m_listShared.data();
    const CCompiledCondition::CRef* const pRefs = m_refs.data() + entry.nRefs;
    const std::size_t nRefs = entry.nRefCount;
    constexpr std::size_t kOnStack = 8;  // references most conditions stay within
    CSeen onStack[kOnStack];
    CSeen* seen = onStack;
    if (nRefs > kOnStack) {
        if (m_seen.size() < nRefs)
            m_seen.resize(nRefs);
        seen = m_seen.data();
    }
    // Without a recorder nothing changes working memory while the references
    // are read, and nothing sees the cursors move: they are moved once, to
    // where the lookups one by one would leave them.
    CWorkingMemory* pMemory = SyncedMemory(doc);
    std::uint64_t nMemoryVersion = pMemory ? pMemory->GetVersion() : 0;
    CConcept* pCursorConcept = nullptr;
    CProperty* pCursorProperty = nullptr;
    bool bDecided = true;  // every value was substituted
    for (std::size_t n = 0; n < nRefs; ++n) {
        const CCompiledCondition::CRef& compiled = pRefs[n];
        CSharedRef& ref = pShared[compiled.nShared];
        if (pRecorder) {
            pRecorder->OnReadHashed(ref.strKey, ref.nKeyHash);
            // The recorder may have brought working memory up to date.
            pMemory = SyncedMemory(doc);
            nMemoryVersion = pMemory ? pMemory->GetVersion() : 0;
        }
        // Read already in this run, and its slot unchanged since.
        const bool bStanding = pMemory && ref.nValidRun == m_nRun &&
                               ref.nValidGeneration == m_nGeneration &&
                               ref.nTokenUse == compiled.nUse;
        // Slot and property are looked at only for a reference that doesn't stand. The property
        // lookup is skipped when nFound shows that this run has done it, and the kept slot pointer
        // serves while memory and version match, even when it is null.
        if (!bStanding) {
            const bool bSameMemory =
                ref.pMemory == pMemory && ref.nMemoryVersion == nMemoryVersion && pMemory;
            const CValueList* pSlot =
                bSameMemory ? ref.pSlot : (pMemory ? LookUpSlot(ref, *pMemory) : nullptr);
            if (pSlot == nullptr) {
                bAbsent = true;
                bDecided = false;
                break;
            }
            if (ref.nFound != m_nRun)
                Found(compiled.nShared, doc);
            seen[n].pToken = ValueToken(ref, compiled.nUse, *pSlot, *pMemory);
        }
        if (pRecorder) {
            MoveCursors(doc, ref.pConcept, ref.pProperty);
        } else if (ref.pConcept) {
            pCursorConcept = ref.pConcept;
            if (ref.pProperty)
                pCursorProperty = ref.pProperty;
        }
        // Checked after the cursors are noted and before the token is used, since a token made for
        // one use says nothing about the other. Leaving the loop here still moves the cursors
        // below, as the lookup did take place.
        if (ref.nUse != compiled.nUse) {
            bStale = true;
            bDecided = false;
            break;
        }
        if (bStanding) {
            seen[n] = {&ref.token, ref.nWord, ref.nTokenLength, ref.nTokenKind};
            continue;
        }
        const CExprToken* pToken = seen[n].pToken;
        if (pToken == nullptr) {
            bDecided = false;
            break;
        }
        seen[n] = {pToken, ref.nWord, pToken->value.nLen, pToken->value.nKind};
        // Marked as standing only now, when slot, use and token have all passed, because
        // DecideStanding takes the token on the strength of this mark. A length beyond 32 bits
        // would not fit nTokenLength, so such a value is left unmarked and read anew each time.
        if (pToken->value.nLen <= UINT32_MAX) {
            ref.nValidRun = m_nRun;
            ref.nValidGeneration = m_nGeneration;
            ref.nTokenLength = static_cast<std::uint32_t>(pToken->value.nLen);
            ref.nTokenKind = pToken->value.nKind;
        }
    }
    if (pCursorConcept)
        MoveCursors(doc, pCursorConcept, pCursorProperty);
    if (!bDecided)
        return std::nullopt;
    const CClause* const pClauses = m_clauses.data() + entry.nClauses;
    for (std::size_t n = 0; n < entry.nClauseCount; ++n) {
        const CClause& clause = pClauses[n];
        if (clause.bShort) {
            const CSeen& value = seen[clause.nShortRef];
            if (value.nKind == CExprOperand::Str) {
                const bool bEqual = value.nLength == clause.nLength && value.nWord == clause.nWord;
                if (bEqual != (clause.nOp == CTcl80::Op::Eq))
                    return false;
                continue;
            }
        }
        // Reached by clauses that aren't short, and by short ones whose value turned out not to be
        // text, for which length and word don't settle the comparison.
        const CExprOperand& a = clause.bLeftConstant ? m_constants[clause.nLeft].value
                                                     : seen[clause.nLeft].pToken->value;
        const CExprOperand& b = clause.bRightConstant ? m_constants[clause.nRight].value
                                                      : seen[clause.nRight].pToken->value;
        if (!CompareWithWords(
                clause.nOp, a,
                clause.bLeftConstant ? m_constantWords[clause.nLeft] : seen[clause.nLeft].nWord, b,
                clause.bRightConstant ? m_constantWords[clause.nRight] : seen[clause.nRight].nWord))
            return false;
    }
    return true;
}

// Codes come in groups of four: left operand, operator, right operand, joiner. The last group has
// no joiner, so two clauses make 7 codes and the loop takes n = 0 and n = 4. The clauses go to the
// end of m_clauses, and the entry keeps their offset and count. The constants and their words must
// be in place already.
void CCompiledConditions::MakeClauses(CEntry& entry,
                                      const std::vector<CCompiledCondition::CCode>& codes) {
    using EKind = CCompiledCondition::EKind;
    entry.nClauses = static_cast<std::uint32_t>(m_clauses.size());
    for (std::size_t n = 0; n < codes.size(); n += 4) {
        const CCompiledCondition::CCode& lhs = codes[n];
        const CCompiledCondition::CCode& rhs = codes[n + 2];
        CClause& clause = m_clauses.emplace_back();
        clause.nOp = codes[n + 1].nOp;
        clause.nLeft = lhs.nArg;
        clause.nRight = rhs.nArg;
        clause.bLeftConstant = lhs.nKind == EKind::Constant;
        clause.bRightConstant = rhs.nKind == EKind::Constant;
        // Equality and inequality are symmetric, so the constant may stand on either side and
        // nShortRef names the other. A constant "red" gives nLength 3; one of 9 bytes stays with
        // the general comparison, since its word covers only the first 8.
        if (clause.bLeftConstant != clause.bRightConstant &&
            (clause.nOp == CTcl80::Op::Eq || clause.nOp == CTcl80::Op::Ne)) {
            const std::uint32_t nConstant = clause.bLeftConstant ? clause.nLeft : clause.nRight;
            const CExprOperand& constant = m_constants[nConstant].value;
            if (constant.nKind == CExprOperand::Str && constant.nLen <= sizeof clause.nWord) {
                clause.bShort = true;
                clause.nWord = m_constantWords[nConstant];
                clause.nLength = static_cast<std::uint8_t>(constant.nLen);
                clause.nShortRef = clause.bLeftConstant ? clause.nRight : clause.nLeft;
            }
        }
    }
    entry.nClauseCount = static_cast<std::uint16_t>(m_clauses.size() - entry.nClauses);
}

// The general route, for conditions that aren't plain and for plain ones with an absent slot. All
// slots are read first, then come the lookups with their cursor moves, then the check of every
// value, and only then the decision, so an unfit value turns the condition away before any clause
// has been decided.
std::optional<bool> CCompiledConditions::Evaluate(const CParts& parts, CZenkorDoc& doc,
                                                  const CTcl80& tcl, bool& bStale) {
    using EKind = CCompiledCondition::EKind;
    CFiringRecorder* pRecorder = CFiringRecorder::Current();
    // What the last firings found is checked here and looked up again out of
    // line only when it no longer holds. An absent slot brings a default or
    // an ask marker: textual, unless the chain can take it (below).
    const std::size_t nRefs = parts.nRefs;
    std::size_t nAbsent = 0;
    if (m_slots.size() < nRefs)
        m_slots.resize(nRefs);
    CSharedRef* const pShared = m_listShared.data();
    for (std::size_t n = 0; n < nRefs; ++n) {
        CSharedRef& ref = pShared[parts.pRefs[n].nShared];
        if (pRecorder)
            pRecorder->OnReadHashed(ref.strKey, ref.nKeyHash);
        // After the recorder, which may have brought working memory up to date.
        const CValueList* pSlot = SlotOf(ref, doc);
        if (pSlot == nullptr && !parts.bAbsentSlots)
            return std::nullopt;
        nAbsent += pSlot == nullptr;
        m_slots[n] = pSlot;
    }
    // The translation's lookups, with their cursor effects.
    for (std::size_t nLookup = 0; nLookup < parts.nLookups; ++nLookup) {
        std::uint16_t nRef = parts.pLookups[nLookup];
        const std::uint32_t nShared = parts.pRefs[nRef].nShared;
        const CSharedRef& ref = Found(nShared, doc);
        MoveCursors(doc, ref.pConcept, ref.pProperty);
        if (ref.nUse != parts.pRefs[nRef].nUse) {
            bStale = true;
            return std::nullopt;
        }
    }
    // An absent slot with a default takes it into working memory, and one of
    // a type that prompts asks the user: both textual. The others become
    // empty text when asked about.
    for (std::size_t n = 0; nAbsent > 0 && n < nRefs; ++n) {
        if (m_slots[n] != nullptr)
            continue;
        const CProperty* pProperty = pShared[parts.pRefs[n].nShared].pProperty;
        // A property the knowledge base lacks passes this test, as does one with no default and a
        // type that doesn't prompt; both then read as empty text.
        if (pProperty && (!pProperty->m_strDefault.empty() || AskedAs(pProperty->GetType()) != EAskedAs::Never))
            return std::nullopt;
    }
    // Every substituted value is checked before anything is evaluated: one
    // that fails the proof sends the whole condition down the textual path.
    if (m_values.size() < nRefs)
        m_values.resize(nRefs);
    for (std::size_t n = 0; n < nRefs; ++n) {
        const CCompiledCondition::CRef& ref = parts.pRefs[n];
        // The places skipped here keep whatever an earlier call left in m_values, so code further
        // on must look at m_slots before it takes a value that may be absent.
        if (!ref.bValue || m_slots[n] == nullptr)
            continue;
        CSharedRef& shared = pShared[ref.nShared];
        m_values[n] = ValueToken(shared, ref.nUse, *m_slots[n], *doc.m_pWorkingMemory);
        if (m_values[n] == nullptr)
            return std::nullopt;
        // A value that would cut a clause where ask markers are resolved, or
        // that lowering changes (markers are resolved before).
        if (nAbsent > 0 &&
            (m_values[n]->value.Text().find_first_of("&|") != std::string_view::npos ||
             HoldsCapital(shared.strSeen)))
            return std::nullopt;
    }
    if (nAbsent > 0)
        return DecideWithAbsentSlots(parts, doc);
    const std::size_t nCodes = parts.nCodes;
    auto operand = [&](const CCompiledCondition::CCode& code) {
        return code.nKind == EKind::Constant ? &m_constants[code.nArg] : m_values[code.nArg];
    };
    if (parts.bChain) {
        // Decided clause by clause, as the interpreter would.
        for (std::size_t n = 0; n < nCodes; n += 4) {
            // A Decided operator brings its own reference and value through pDecided, so the
            // operands on either side of it are not consulted.
            const CCompiledCondition::CCode& op = parts.pCodes[n + 1];
            bool bHolds = op.nKind == EKind::Decided
                              ? Decide(parts, op)
                              : Compare(op.nOp, operand(parts.pCodes[n])->value,
                                        operand(parts.pCodes[n + 2])->value);
            if (!bHolds)
                return false;
        }
        return true;
    }
    // Sized to exactly this condition, because the size tells the interpreter where it ends;
    // tokens left over from a longer condition would otherwise be evaluated too.
    m_tokens.resize(nCodes);
    for (std::size_t n = 0; n < nCodes; ++n) {
        const CCompiledCondition::CCode& code = parts.pCodes[n];
        CExprToken& token = m_tokens[n];
        switch (code.nKind) {
            case EKind::Plain:
                token.nTok = code.nTok;
                token.nOp = code.nOp;
                break;
            case EKind::Decided:
                token.nTok = CTcl80::Tok::Operator;
                // The verdict is written as an operator: between equal operands == gives true and
                // > gives false, like the "1==1" and "1>1" that stand for clauses in
                // ResolveAskMarkers.
                token.nOp = Decide(parts, code) ? CTcl80::Op::Eq : CTcl80::Op::Gt;
                break;
            case EKind::Constant:
            case EKind::Value:
                token = *operand(code);
                break;
        }
    }
    return tcl.EvalCondition(m_tokens.data(), m_tokens.size()) == 1;
}

// Decides a chain in which some slots are absent and none of them brings a default or a prompt, so
// each reads as empty text. If a clause with all its slots present fails, no other clause could
// save the chain, so nothing is looked up and the result is false. Otherwise the clauses with
// absent slots are taken from left to right until one fails.
bool CCompiledConditions::DecideWithAbsentSlots(const CParts& parts, CZenkorDoc& doc) {
    using EKind = CCompiledCondition::EKind;
    static const CExprToken kEmpty = [] {
        CExprToken token;
        CTcl80::QuotedToken(std::string_view(), token);
        return token;
    }();
    auto isAbsent = [&](const CCompiledCondition::CCode& code) {
        if (code.nKind == EKind::Value)
            return m_slots[code.nArg] == nullptr;
        return code.nKind == EKind::Decided && m_slots[parts.pDecided[code.nArg].nRef] == nullptr;
    };
    auto operand = [&](const CCompiledCondition::CCode& code) -> const CExprOperand& {
        if (code.nKind == EKind::Constant)
            return m_constants[code.nArg].value;
        return m_slots[code.nArg] ? m_values[code.nArg]->value : kEmpty.value;
    };
    auto holds = [&](std::size_t n) {
        const CCompiledCondition::CCode& op = parts.pCodes[n + 1];
        if (op.nKind == EKind::Decided) {
            const CCompiledCondition::CDecided& decided = parts.pDecided[op.nArg];
            // With the slot absent, empty text is compared with the lowered constant under
            // nAbsentOp: against "red", Eq fails and Ne holds.
            if (m_slots[decided.nRef] == nullptr)
                return Compare(decided.nAbsentOp, kEmpty.value,
                               m_constants[decided.nLowered].value);
            return Decide(parts, op);
        }
        return Compare(op.nOp, operand(parts.pCodes[n]), operand(parts.pCodes[n + 2]));
    };
    auto asksAbout = [&](std::size_t n) {
        return isAbsent(parts.pCodes[n]) || isAbsent(parts.pCodes[n + 1]) ||
               isAbsent(parts.pCodes[n + 2]);
    };
    bool bOthers = true;  // every clause with no absent slot holds
    for (std::size_t n = 0; bOthers && n < parts.nCodes; n += 4) bOthers = asksAbout(n) || holds(n);
    CFiringRecorder* pRecorder = CFiringRecorder::Current();
    bool bAsked = bOthers;  // every clause asked about so far held
    for (std::size_t n = 0; bAsked && n < parts.nCodes; n += 4) {
        if (!asksAbout(n))
            continue;
        // Asking looks each absent slot's property up and the slot again, left to right.
        for (std::size_t k = n; k < n + 3; ++k) {
            const CCompiledCondition::CCode& code = parts.pCodes[k];
            if (!isAbsent(code))
                continue;
            // For a Value code nArg is the reference's index; for a Decided code it leads there
            // through pDecided.
            std::uint32_t nRef =
                code.nKind == EKind::Value ? code.nArg : parts.pDecided[code.nArg].nRef;
            const CSharedRef& ref = Found(parts.pRefs[nRef].nShared, doc);
            MoveCursors(doc, ref.pConcept, ref.pProperty);
            if (pRecorder)
                pRecorder->OnReadHashed(ref.strKey, ref.nKeyHash);
        }
        bAsked = holds(n);
    }
    return bAsked;
}

// Needs the slot to be present, since it is dereferenced without a test. With both flags clear the
// outcome is true when SlotHolds succeeds and false when it doesn't; with both set it is the
// reverse.
bool CCompiledConditions::Decide(const CParts& parts, const CCompiledCondition::CCode& code) const {
    const CCompiledCondition::CDecided& decided = parts.pDecided[code.nArg];
    return SlotHolds(*m_slots[decided.nRef], m_texts[decided.nValue]) ? !decided.bNotEqual
                                                                      : decided.bBang;
}

std::optional<bool> CCompiledConditions::Evaluate(const CRule& rule, CZenkorDoc& doc,
                                                  const CTcl80& tcl) {
    // A rule met for the first time gets an empty entry under its address. The null pRule makes
    // HoldsCondition refuse it, so it is compiled at once.
    return Evaluate(rule, doc, tcl, m_mapRules[&rule]);
}

CCompiledConditions::CClusterEntries& CCompiledConditions::ClusterEntries(const void* pCluster,
                                                                          std::size_t nRules) {
    // A repeated run asks for the same cluster's entries rule after rule; the
    // map's nodes stay where they are.
    if (m_pLastCluster != pCluster || m_pLastEntries == nullptr) {
        m_pLastEntries = &m_mapClusters[pCluster];
        m_pLastCluster = pCluster;
    }
    CClusterEntries& cluster = *m_pLastEntries;
    // A changed number of rules drops the listing, but entries that survive the resize are kept.
    // One may now sit at another rule's index, which HoldsCondition catches by comparing pRule.
    if (cluster.entries.size() != nRules || cluster.listed.size() != nRules) {
        cluster.nListedVersion = 0;
        cluster.listed.assign(nRules, {});
        cluster.entries.resize(nRules);
    }
    return cluster;
}

// The pointers reach into the common arrays and are good only until those grow or are cleared, so
// the result must not be kept across a call to Make.
CCompiledConditions::CParts CCompiledConditions::PartsOf(const CEntry& entry) const {
    return CParts{m_refs.data() + entry.nRefs,
                  m_lookups.data() + entry.nLookups,
                  m_decided.data() + entry.nDecided,
                  m_codes.data() + entry.nCodes,
                  entry.nRefCount,
                  entry.nLookupCount,
                  entry.nCodeCount,
                  entry.bChain,
                  entry.bAbsentSlots};
}

namespace {

template <class T>
std::size_t BytesOf(std::size_t n) {
    return n * sizeof(T);
}

}  // namespace

void CCompiledConditions::CollectUnused() {
    std::size_t nUsed = m_chars.size() + BytesOf<CCompiledCondition::CRef>(m_refs.size()) +
                        BytesOf<std::uint16_t>(m_lookups.size()) +
                        BytesOf<CCompiledCondition::CDecided>(m_decided.size()) +
                        BytesOf<CCompiledCondition::CCode>(m_codes.size()) +
                        BytesOf<CClause>(m_clauses.size()) + BytesOf<CStep>(m_steps.size()) -
                        m_nUnused;
    // Goes on only when the unused bytes reach 65536 and are at least as many as the used ones.
    // With 150000 bytes in all and 80000 unused, 70000 are in use and everything is cleared; with
    // 200000 in all, 120000 are in use and the arrays stay. This keeps the cost of compiling
    // everything again in proportion to what has been replaced.
    if (m_nUnused < 65536 || m_nUnused < nUsed)
        return;
    // Every entry is made again, so the shared references and texts go too:
    // what conditions and actions no longer in use brought in leaves with them.
    for (auto& [pRule, entry] : m_mapRules) entry = CEntry{};
    // An entry's offsets mean nothing once the arrays are emptied, so the cluster entries must be
    // reset together with those of m_mapRules. Their null pRule has each one made again when it is
    // next evaluated.
    for (auto& [pCluster, cluster] : m_mapClusters)
        for (CEntry& entry : cluster.entries) entry = CEntry{};
    ClearParts();
}

// Empties the arrays and the maps that lead into them together, since a map left behind would give
// out positions that no longer exist. The entries must be reset along with this, as CollectUnused
// does.
void CCompiledConditions::ClearParts() {
    m_listShared.clear();
    m_mapSharedByHash.clear();
    m_mapShared.clear();
    m_mapConstants.clear();
    m_constants.clear();
    m_constantWords.clear();
    m_mapTexts.clear();
    m_texts.clear();
    m_chars.clear();
    m_refs.clear();
    m_lookups.clear();
    m_decided.clear();
    m_codes.clear();
    m_clauses.clear();
    m_steps.clear();
    m_held.clear();
    m_mapHeld.clear();
    m_nUnused = 0;
}

// Compiles the rule's present condition into the entry. The parts it replaces are only counted as
// unused, because removing them would shift the offsets of other entries. A condition that doesn't
// compile still gets an entry with its text and bCompiled false, so it isn't compiled again at
// each firing while the text stays the same.
void CCompiledConditions::Make(CEntry& entry, const CRule& rule, CZenkorDoc& doc) {
    if (entry.pRule) {
        m_nUnused += entry.nSourceLength + BytesOf<CCompiledCondition::CRef>(entry.nRefCount) +
                     BytesOf<std::uint16_t>(entry.nLookupCount) +
                     BytesOf<CCompiledCondition::CDecided>(entry.nDecidedCount) +
                     BytesOf<CCompiledCondition::CCode>(entry.nCodeCount) +
                     BytesOf<CClause>(entry.nClauseCount) + entry.nActionLength +
                     BytesOf<CStep>(entry.nStepCount);
        // This has to come before Compile: the compiled parts carry indexes into the shared
        // references and constants, which CollectUnused may empty.
        entry = CEntry{};
        CollectUnused();
    }
    const std::string& strSource = rule.GetCondition();
    std::unique_ptr<CCompiledCondition> pCompiled = Compile(strSource, doc);
    // The arrays are indexed by 32 bits; a knowledge base is far smaller.
    if (m_chars.size() + strSource.size() > UINT32_MAX)
        pCompiled = nullptr;
    CEntry made;
    made.pRule = &rule;
    made.nSource = static_cast<std::uint32_t>(m_chars.size());
    made.nSourceLength = static_cast<std::uint32_t>(strSource.size());
    made.nCheckedVersion = doc.GetKbVersion();
    if (pCompiled) {
        const CCompiledCondition& c = *pCompiled;
        made.bCompiled = true;
        made.bChain = IsComparisonChain(c.m_codes);
        made.bAbsentSlots = made.bChain && c.m_bAbsentCandidate;
        // No "Multi-Value" clause and each reference once: the lookups are the
        // references in order.
        made.bPlain =
            made.bChain && c.m_listDecided.empty() && c.m_listLookups.size() == c.m_listRefs.size();
        // The lookups must run 0, 1, 2 and so on, because EvaluatePlain reads the slots and notes
        // the cursors in a single pass. For two references [0, 1] is plain and [1, 0] is not.
        for (std::size_t n = 0; made.bPlain && n < c.m_listLookups.size(); ++n)
            made.bPlain = c.m_listLookups[n] == n && c.m_listRefs[n].bValue;
        // The offsets are taken before the inserts below, so that they point to where this
        // condition's parts begin.
        made.nRefs = static_cast<std::uint32_t>(m_refs.size());
        made.nLookups = static_cast<std::uint32_t>(m_lookups.size());
        made.nDecided = static_cast<std::uint32_t>(m_decided.size());
        made.nCodes = static_cast<std::uint32_t>(m_codes.size());
        made.nRefCount = static_cast<std::uint16_t>(c.m_listRefs.size());
        made.nLookupCount = static_cast<std::uint16_t>(c.m_listLookups.size());
        made.nDecidedCount = static_cast<std::uint16_t>(c.m_listDecided.size());
        made.nCodeCount = static_cast<std::uint16_t>(c.m_codes.size());
        m_refs.insert(m_refs.end(), c.m_listRefs.begin(), c.m_listRefs.end());
        m_lookups.insert(m_lookups.end(), c.m_listLookups.begin(), c.m_listLookups.end());
        m_decided.insert(m_decided.end(), c.m_listDecided.begin(), c.m_listDecided.end());
        m_codes.insert(m_codes.end(), c.m_codes.begin(), c.m_codes.end());
        if (made.bPlain)
            MakeClauses(made, c.m_codes);
    }
    m_chars.append(strSource);
    entry = made;
}

// Tells whether the entry still belongs to this rule and its text. The same knowledge base version
// and the same length are taken as enough; otherwise the full text is compared, and on a match the
// newer version is noted so that the next check is quick again. A changed property use is not
// looked for here: evaluation finds it and reports it through bStale.
bool CCompiledConditions::HoldsCondition(CEntry& entry, const CRule& rule,
                                         const CZenkorDoc& doc) const {
    if (entry.pRule != &rule)
        return false;
    const std::string& strCondition = rule.GetCondition();
    if (entry.nCheckedVersion == doc.GetKbVersion() && entry.nSourceLength == strCondition.size())
        return true;
    if (std::string_view(m_chars).substr(entry.nSource, entry.nSourceLength) != strCondition)
        return false;
    // An action read from another text makes the entry again whole, as
    // PerformAction would.
    if (entry.bActionRead &&
        std::string_view(m_chars).substr(entry.nAction, entry.nActionLength) != rule.GetAction())
        return false;
    entry.nCheckedVersion = doc.GetKbVersion();
    return true;
}

std::optional<bool> CCompiledConditions::Evaluate(const CRule& rule, CZenkorDoc& doc,
                                                  const CTcl80& tcl, CEntry& entry) {
    // Outside a run every evaluation is a run of its own.
    CRun run(*this);
    if (!HoldsCondition(entry, rule, doc))
        Make(entry, rule, doc);
    if (!entry.bCompiled)
        return std::nullopt;
    bool bStale = false;
    // Starts true for a condition that isn't plain, so that the general Evaluate takes it
    // directly; a plain one gets there only if EvaluatePlain meets an absent slot.
    bool bAbsent = !entry.bPlain;
    std::optional<bool> held;
    if (entry.bPlain)
        held = EvaluatePlain(entry, doc, bStale, bAbsent);
    if (bAbsent)
        held = Evaluate(PartsOf(entry), doc, tcl, bStale);
    // A stale entry gave no result this time, so this evaluation is left to the textual path and
    // the entry is compiled again for the next one. It must wait until here, because Make changes
    // the arrays that the evaluation reads.
    if (bStale)
        Make(entry, rule, doc);
    if (held)
        ++m_nCompiledFirings;
    return held;
}
