#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/FiringRecorder.h"
#include "engine/Tcl80.h"
#include "kb/Rule.h"
#include "kb/WorkingMemory.h"
#include "kb/ZenkorDoc.h"

class CConcept;
class CProperty;
class CRule;
struct CRuleBuffers;
class CValue;
class CValueList;
class CWorkingMemory;
class CZenkorDoc;
class CCompiledConditions;

// A rule's condition read once into interpreter tokens whose slot references
// are filled from working memory at each firing, so that firing rewrites no
// text. The textual translation stays the definition: a condition is compiled
// only when its translation, with every slot it reads present, is provably
// the tokens below, and a firing takes the compiled form only when each
// value it substitutes keeps that proof (a plain number for "integer",
// "real" and "date" slots; a quoted text with no double quote, "$" or date
// notation for the others). Otherwise the caller translates the text.
//
// Compiled: conditions whose every "@" outside double quotes starts a
// reference that stands on its own between operators, whose quoted texts
// hold no "@", and with no "$", "#", "now" or date function anywhere.
// A slot absent at a firing goes the textual way too, except in a chain of
// comparisons joined by "&&" that can take it (m_bAbsentCandidate) when the
// slot has no default and its type asks nobody: its clause then resolves as
// an ask marker does, to empty text.
//
// What the compiler makes; CCompiledConditions keeps it in arrays of its own
// (a few dozen bytes for a two-clause rule), with what many rules share (the
// references, the constants) kept once, so that a run over many thousands of
// rules walks little memory.
class CCompiledCondition {
  public:
    // How a reference is substituted, from its property's type.
    enum class EUse : unsigned char { MultiValue, Unquoted, Quoted };
    static EUse UseOf(std::string_view strType);

  private:
    friend class CCompiledConditions;
    CCompiledCondition() = default;

    // One token of the condition as the firing writes it out.
    enum class EKind : unsigned char {
        Plain,     // an operator or parenthesis: nTok and nOp
        Constant,  // the constant at nArg of the owner's pool
        Value,     // the value of the rule's reference nArg
        Decided,   // the comparison of "Multi-Value" clause nArg: "==" or ">" between two 1s
    };
    struct CCode {
        EKind nKind;
        CTcl80::Tok nTok;
        CTcl80::Op nOp;
        std::uint32_t nArg;
    };
    // A reference of this rule: the owner's shared reference, and the use it
    // was compiled for.
    struct CRef {
        std::uint32_t nShared;
        EUse nUse;
        bool bValue = false;  // its value is substituted (not only a "Multi-Value" clause)
    };
    // A "Multi-Value" clause, decided by whether the slot holds a value.
    struct CDecided {
        std::uint32_t nRef;
        std::uint32_t nValue;  // the compared value, in the owner's texts
        bool bNotEqual;        // the clause holds "!="
        bool bBang;            // the clause holds "!"
        // With the slot absent the clause is asked about and compares empty
        // text with the value lowered (the constant nLowered) by nAbsentOp;
        // bAbsentOk is false when that is not one comparison.
        bool bAbsentOk = false;
        CTcl80::Op nAbsentOp = CTcl80::Op::Eq;
        std::uint32_t nLowered = 0;
    };

    std::vector<CRef> m_listRefs;              // each token once, in order of first appearance
    std::vector<std::uint16_t> m_listLookups;  // the translation's type lookups, in its order
    std::vector<CDecided> m_listDecided;
    std::vector<CCode> m_codes;
    // Each reference occurs once, no quoted text holds "&" or "|", and every
    // "Multi-Value" clause can be asked about: with the codes a comparison
    // chain, a condition whose absent slots ask nobody is decided here too.
    bool m_bAbsentCandidate = false;
};

// The compiled conditions of the rules fired through one interpreter view,
// made at a rule's first firing and made again when its condition text or a
// property's type changes; and their actions, read once. Holds no pointer it
// dereferences beyond the rule being fired, except the knowledge-base
// concepts and properties and the working-memory slots its references found,
// which are looked up again once the maps they were found in change (a map's
// version). A value's token is made again in every run (CRun).
class CCompiledConditions {
  public:
    CCompiledConditions();
    ~CCompiledConditions();
    CCompiledConditions(const CCompiledConditions&) = delete;
    CCompiledConditions& operator=(const CCompiledConditions&) = delete;

    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }

    // What is kept for one rule: its condition and compiled form, in the
    // owner's arrays, so that a run over many rules reads them in sequence.
    struct CEntry {
        const CRule* pRule = nullptr;  // the rule the entry was made for
        std::uint32_t nSource = 0;     // and its condition, in m_chars
        std::uint32_t nSourceLength = 0;
        std::uint32_t nRefs = 0;  // where its parts start in their arrays
        std::uint32_t nLookups = 0;
        std::uint32_t nDecided = 0;
        std::uint32_t nCodes = 0;
        std::uint16_t nRefCount = 0;
        std::uint16_t nLookupCount = 0;
        std::uint16_t nDecidedCount = 0;
        std::uint16_t nCodeCount = 0;
        bool bCompiled = false;          // false: textual path
        bool bChain = false;             // the codes are a comparison chain
        bool bAbsentSlots = false;       // decided here with slots absent (CCompiledCondition)
        bool bPlain = false;             // a chain of references compared with values, each once
        std::uint16_t nClauseCount = 0;  // its clauses then, in m_clauses
        std::uint32_t nClauses = 0;
        // The action as read (at its first performance) and its steps.
        bool bActionRead = false;
        bool bActionSteps = false;  // false: ExecuteAction reads the text
        std::uint16_t nStepCount = 0;
        std::uint32_t nAction = 0;  // in m_chars
        std::uint32_t nActionLength = 0;
        std::uint32_t nSteps = 0;
        // The condition, and the action once read, were last found equal to
        // the rule's texts while the document had this knowledge-base version
        // (0: never). Those texts change only through a load or
        // CZenkorDoc::ChangeKnowledgeBase, which move the version, so until it
        // moves a firing compares their lengths only.
        std::uint64_t nCheckedVersion = 0;
    };

    // A run of rules, during which the knowledge base stays as it is and no
    // value's text is rewritten in place: what a reference found serves the
    // whole run. Runs may nest.
    class CRun {
      public:
        explicit CRun(CCompiledConditions& owner);
        ~CRun() { --m_owner.m_nRunDepth; }
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;

      private:
        CCompiledConditions& m_owner;
    };

    // Performs the rule's action as ExecuteAction does, with the entry kept
    // for the rule (null: looked up by rule), reading its text only once.
    void PerformAction(CRule& rule, CZenkorDoc& doc, CEntry* pEntry, CRuleBuffers& buffers);

    // Whether the rule's condition holds, or nullopt for the textual path.
    std::optional<bool> Evaluate(const CRule& rule, CZenkorDoc& doc, const CTcl80& tcl);
    // The same with the entry the caller keeps for the rule (made again when
    // it was made for another rule or condition).
    std::optional<bool> Evaluate(const CRule& rule, CZenkorDoc& doc, const CTcl80& tcl,
                                 CEntry& entry);
    // Evaluate with the entry, within a run, where the entry was made from
    // the rule's condition at the knowledge base's version and every slot it
    // reads was read in this run and has not changed since: the common case
    // of a run over many rules, decided without the preparations Evaluate
    // makes. Nothing, and nothing done, otherwise.
    std::optional<bool> EvaluateStanding(const CRule& rule, CZenkorDoc& doc, CEntry& entry);
    // A cluster's entries in firing order, so that a run walks them in step
    // with the rules; and the rules its map listed, place by place, at the
    // last walk over it (null: no rule there), while the map had version
    // nListedVersion (0: none): with the version the same the map holds
    // exactly these rules, and a run takes them from here.
    struct CClusterEntries {
        struct CListed {
            CRule* pRule = nullptr;
        };
        std::vector<CEntry> entries;
        std::vector<CListed> listed;
        std::uint64_t nListedVersion = 0;

        // Starts fetching what a firing reads of the rule at nAt: its object
        // (its condition's text is compared only once the knowledge base
        // changed) and its entry. A stale address costs nothing: a fetch
        // ahead never faults.
        void FetchAhead(std::size_t nAt) const {
            const CRule* pRule = listed[nAt].pRule;
            __builtin_prefetch(pRule);
            __builtin_prefetch(reinterpret_cast<const char*>(pRule) + 64);
            __builtin_prefetch(&entries[nAt]);
        }
    };
    // nRules of them.
    CClusterEntries& ClusterEntries(const void* pCluster, std::size_t nRules);
    // How many firings the compiled path decided.
    std::size_t GetCompiledFirings() const { return m_nCompiledFirings; }

    // Forgets every compiled condition.
    void Clear();

  private:
    using EUse = CCompiledCondition::EUse;

    // A reference "@concept.property" as every rule that holds it reads it.
    // What a firing checks comes first, so that it sits in few cache lines.
    struct CSharedRef {
        // What a read of the reference found, standing while its slot does
        // not change: in run nValidRun and generation nValidGeneration (see
        // SyncWithMemory), the slot's first value gave the token, whose kind,
        // length and first bytes are kept here too.
        std::uint64_t nValidRun = 0;
        std::uint64_t nValidGeneration = 0;
        // The property lookup, made again in a new run only when the maps it
        // went through changed (below).
        CConcept* pConcept = nullptr;
        CProperty* pProperty = nullptr;
        std::uint64_t nWord = 0;  // the token's first bytes (TextWord)
        std::uint32_t nTokenLength = 0;
        CExprOperand::Kind nTokenKind = CExprOperand::Str;
        EUse nUse = EUse::Quoted;
        // The token last made from the slot's first value (strSeen), for use
        // nTokenUse; in run nTokenRun, while working memory pTokenMemory kept
        // the change count nTokenChanges, the value was known by its object
        // and its text's place and length. Working memory reuses a value it
        // let go for the next one it makes, even within a run, so after a
        // change the same object may hold another text in the same place.
        // bTextual: the value fails the proof.
        EUse nTokenUse = EUse::Quoted;
        bool bTextual = false;
        // (one cache line so far)
        // The slot as last looked up, while working memory keeps the same keys
        // and lists (its version).
        const void* pMemory = nullptr;
        std::uint64_t nMemoryVersion = 0;
        const CValueList* pSlot = nullptr;
        std::uint64_t nFound = 0;  // the run that last looked
        bool bToken = false;
        bool bLowered = false;
        std::uint32_t nKeyHash = 0;  // the key's hash in working memory
        std::uint64_t nTokenRun = 0;
        const void* pTokenMemory = nullptr;
        std::uint64_t nTokenChanges = 0;
        const void* pFirst = nullptr;
        const char* pText = nullptr;
        std::size_t nLength = 0;
        CExprToken token;  // its text in strSeen or strLowered (PointToken)

        // The property lookup was made while the knowledge base's concept map
        // and the concept's property map had these versions.
        const void* pConcepts = nullptr;
        std::uint64_t nConceptsVersion = 0;
        std::uint64_t nPropertiesVersion = 0;
        std::string strConcept;
        std::string strProperty;
        std::string strKey;
        std::string strSeen;
        std::string strLowered;  // a quoted value lowered, which the token holds then

        // Points the token's text at the copy where it is now: a short copy
        // moves with the reference when the references' array grows.
        void PointToken() {
            if (token.value.nLen > 0)
                token.value.pText = (bLowered ? strLowered : strSeen).data();
        }
    };

    // One assignment of an action read once.
    struct CStep {
        std::uint32_t nShared;  // the assigned reference
        std::uint32_t nQuoted;  // the value for the quoted types, in m_texts
        std::uint32_t nPlain;   // the value as written, in m_texts
        bool bComputed;         // the value as written is computed
        std::uint32_t nHeld;    // in m_held
    };
    // Where a "Multi-Value" slot was last found holding a value.
    struct CHeld {
        const CValueList* pSlot = nullptr;
        std::size_t nAt = 0;
    };
    // A clause of a plain chain, as EvaluatePlain decides it: each side a
    // reference of the rule or a constant. A reference compared for equality
    // with a short constant text is decided on the constant's length and
    // first bytes, kept here, when its value is a text too.
    struct CClause {
        std::uint64_t nWord = 0;  // with bShort: the constant's TextWord
        std::uint32_t nLeft = 0;  // a reference, or with bLeftConstant a constant
        std::uint32_t nRight = 0;
        CTcl80::Op nOp = CTcl80::Op::Eq;
        bool bLeftConstant = false;
        bool bRightConstant = false;
        bool bShort = false;          // one side a reference, "==" or "!=", a text of up to 8 bytes
        std::uint8_t nLength = 0;     // with bShort: the constant's length
        std::uint32_t nShortRef = 0;  // with bShort: the reference
    };
    // The parts of one compiled condition, as Evaluate reads them.
    struct CParts {
        const CCompiledCondition::CRef* pRefs;
        const std::uint16_t* pLookups;
        const CCompiledCondition::CDecided* pDecided;
        const CCompiledCondition::CCode* pCodes;
        std::size_t nRefs;
        std::size_t nLookups;
        std::size_t nCodes;
        bool bChain;
        bool bAbsentSlots;
    };

    std::unique_ptr<CCompiledCondition> Compile(std::string_view strCondition, CZenkorDoc& doc);
    // Makes the entry the rule's, compiling its condition.
    void Make(CEntry& entry, const CRule& rule, CZenkorDoc& doc);
    CParts PartsOf(const CEntry& entry) const;
    std::optional<bool> Evaluate(const CParts& parts, CZenkorDoc& doc, const CTcl80& tcl,
                                 bool& bStale);
    // Evaluate for a plain chain, each reference read, looked up and
    // substituted in one pass; nothing when a slot is absent (Evaluate then
    // decides, doing the reads and lookups again as a firing does).
    std::optional<bool> EvaluatePlain(const CEntry& entry, CZenkorDoc& doc, bool& bStale,
                                      bool& bAbsent);
    // Whether the entry was made from the rule's condition (and its action,
    // when read), comparing their texts only when the knowledge base's version
    // moved since they were last found equal.
    bool HoldsCondition(CEntry& entry, const CRule& rule, const CZenkorDoc& doc) const;
    bool HoldsAction(const CEntry& entry, const std::string& strAction,
                     const CZenkorDoc& doc) const;
    // EvaluatePlain where every reference was read in this run and its slot
    // has not changed since (no recorder installed, working memory synced):
    // decided from what the references keep, with the cursors moved as the
    // reads would move them; nothing, and nothing done, when one was not.
    std::optional<bool> DecideStanding(const CEntry& entry, CZenkorDoc& doc);
    // A clause DecideStanding does not settle on its words, out of its line.
    [[gnu::noinline]] bool HoldsStanding(const CClause& clause,
                                         const CCompiledCondition::CRef* pRefs) const;
    // Reads a plain chain's codes into clauses (into m_clauses).
    void MakeClauses(CEntry& entry, const std::vector<CCompiledCondition::CCode>& codes);
    static bool IsComparisonChain(const std::vector<CCompiledCondition::CCode>& codes);
    // The chain with some slots absent (null in m_slots), as the ask markers
    // they become are resolved: a clause with one is asked about, with the
    // lookups and reads that brings, only while every clause without one and
    // every clause asked about before holds; asking gives empty text.
    bool DecideWithAbsentSlots(const CParts& parts, CZenkorDoc& doc);
    // Whether the "Multi-Value" clause the code decides holds now.
    bool Decide(const CParts& parts, const CCompiledCondition::CCode& code) const;
    // Forgets every entry's compiled form (entries stay, to be made again)
    // once the arrays hold more that no entry uses than what entries use.
    void CollectUnused();
    void ClearParts();
    // Stores the step's value into its "Multi-Value" slot as an action does.
    void StoreHeld(CSharedRef& ref, const CStep& step, CZenkorDoc& doc);
    // Reads the action into the entry's steps.
    void ReadSteps(CEntry& entry, std::string_view strAction, const CZenkorDoc& doc);
    std::uint32_t InternRef(std::string_view strConcept, std::string_view strProperty,
                            const CZenkorDoc& doc);
    std::uint32_t InternConstant(const CExprToken& token);
    std::uint32_t InternText(std::string_view strText);
    // Whether the maps the shared reference's lookup went through are as they were.
    static bool Unchanged(const CSharedRef& ref, const CZenkorDoc& doc);
    // The shared reference's lookup, made again when the maps changed.
    CSharedRef& Found(std::uint32_t nShared, const CZenkorDoc& doc);
    // The reference's slot (null: absent), looked up again when working memory changed.
    const CValueList* SlotOf(CSharedRef& ref, const CZenkorDoc& doc);
    const CValueList* LookUpSlot(CSharedRef& ref, const CWorkingMemory& memory);
    // The token of the slot's first value substituted for this use, or null
    // when the value takes the textual path; made again when the value changed.
    const CExprToken* ValueToken(CSharedRef& ref, EUse nUse, const CValueList& slot,
                                 const CWorkingMemory& memory);
    const CExprToken* MakeToken(CSharedRef& ref, EUse nUse, const CValue* pFirst,
                                const CWorkingMemory& memory);

    std::unordered_map<const CRule*, CEntry> m_mapRules;
    std::unordered_map<const void*, CClusterEntries> m_mapClusters;
    const void* m_pLastCluster = nullptr;  // and its entries, as ClusterEntries last found them
    CClusterEntries* m_pLastEntries = nullptr;
    bool m_bEnabled = true;
    std::size_t m_nCompiledFirings = 0;

    // The entries' parts; what an entry made again leaves behind is counted
    // and dropped by CollectUnused.
    std::string m_chars;
    std::vector<CCompiledCondition::CRef> m_refs;
    std::vector<std::uint16_t> m_lookups;
    std::vector<CCompiledCondition::CDecided> m_decided;
    std::vector<CCompiledCondition::CCode> m_codes;
    std::vector<CClause> m_clauses;
    std::vector<CStep> m_steps;
    std::vector<CHeld> m_held;
    std::unordered_map<std::uint64_t, std::uint32_t> m_mapHeld;  // reference and value

    std::size_t m_nUnused = 0;  // bytes of the arrays no entry uses

    std::vector<CSharedRef> m_listShared;
    std::unordered_map<std::string, std::uint32_t> m_mapShared;
    std::deque<std::string> m_texts;  // constants' spellings and compared values; stable
    std::unordered_map<std::string_view, std::uint32_t> m_mapTexts;
    std::vector<CExprToken> m_constants;         // each points into m_texts
    std::vector<std::uint64_t> m_constantWords;  // each constant's TextWord
    std::unordered_map<std::string, std::uint32_t> m_mapConstants;
    std::uint64_t m_nRun = 1;
    int m_nRunDepth = 0;

    // Room one firing fills and the next reuses.
    std::vector<const CValueList*> m_slots;
    std::vector<const CExprToken*> m_values;  // each reference's value token
    // What a read of a reference found stands while the journal of working
    // memory tells no change of its slot: the references of every slot it
    // tells of since the last look are read again, and all of them when it
    // cannot tell (another working memory, a key changed around the journal,
    // changes it lost), by a new generation. Looked at whenever working
    // memory's change count or version moved.
    void SyncWithMemory(CWorkingMemory& memory);
    // The document's working memory (null: none), synced with when it moved.
    CWorkingMemory* SyncedMemory(CZenkorDoc& doc);
    CWorkingMemory* m_pSynced = nullptr;
    CWorkingMemory::CJournalMark m_mark;
    std::uint64_t m_nSyncedChanges = 0;  // and its change count and version then
    std::uint64_t m_nSyncedVersion = 0;
    std::uint64_t m_nGeneration = 1;
    std::unordered_multimap<std::uint32_t, std::uint32_t> m_mapSharedByHash;  // key hash -> ref
    // What EvaluatePlain read of each reference's value.
    struct CSeen {
        const CExprToken* pToken;
        std::uint64_t nWord;
        std::size_t nLength;
        CExprOperand::Kind nKind;
    };
    std::vector<CSeen> m_seen;
    std::vector<CExprToken> m_tokens;
};

// In line: it runs for every rule of a run.
inline std::optional<bool> CCompiledConditions::EvaluateStanding(const CRule& rule, CZenkorDoc& doc,
                                                                 CEntry& entry) {
    // Within a run only: a run of its own starts with nothing read.
    if (m_nRunDepth == 0 || !entry.bPlain || entry.pRule != &rule ||
        CFiringRecorder::Current() != nullptr)
        return std::nullopt;
    const std::string& strCondition = rule.GetCondition();
    if (entry.nCheckedVersion != doc.GetKbVersion() || entry.nSourceLength != strCondition.size())
        return std::nullopt;
    // Synced already: a sync is Evaluate's to make.
    const CWorkingMemory* pMemory = doc.m_pWorkingMemory.get();
    if (pMemory == nullptr || pMemory != m_pSynced ||
        pMemory->GetChangeCount() != m_nSyncedChanges || pMemory->GetVersion() != m_nSyncedVersion)
        return std::nullopt;
    std::optional<bool> held = DecideStanding(entry, doc);
    if (held)
        ++m_nCompiledFirings;
    return held;
}
