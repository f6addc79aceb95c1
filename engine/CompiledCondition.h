#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Tcl80.h"

class CRule;
class CValueList;
class CZenkorDoc;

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
class CCompiledCondition {
  public:
    // How a reference is substituted, from its property's type.
    enum class EUse : unsigned char { MultiValue, Unquoted, Quoted };
    static EUse UseOf(std::string_view strType);

    // Null when the condition is not one of the compiled kind. The uses come
    // from the document's knowledge base, its cursors left as they were.
    static std::unique_ptr<CCompiledCondition> Compile(std::string_view strCondition,
                                                       CZenkorDoc& doc);

    // Whether the condition holds, with the property lookups (and so the
    // cursors) of the textual translation; nullopt, having changed nothing in
    // working memory, when the textual path must decide instead. bStale is
    // set when a property's type no longer gives the use compiled for.
    std::optional<bool> Evaluate(CZenkorDoc& doc, const CTcl80& tcl, bool& bStale);

    const std::string& Source() const { return m_strSource; }

  private:
    CCompiledCondition() = default;

    struct CReference {
        std::string strConcept;
        std::string strProperty;
        std::string strKey;
        EUse nUse = EUse::Quoted;
        const CValueList* pSlot = nullptr;  // during Evaluate
        std::string strLowered;             // during Evaluate: a quoted value lowered
    };
    // What a firing writes into the tokens.
    struct CPatch {
        std::size_t nToken;      // where in m_tokens
        std::size_t nRef;        // the reference
        bool bDecided;           // a "Multi-Value" clause: "1==1" or "1>1" at nToken
        std::string strValue;    // decided clause: the compared value
        bool bNotEqual = false;  // decided clause: it holds "!="
        bool bBang = false;      // decided clause: it holds "!"
    };

    std::string m_strSource;             // the condition as stored
    std::string m_strText;               // blanks removed, lower-cased: the constants point here
    std::vector<CReference> m_listRefs;  // each token once, in order of first appearance
    std::vector<std::size_t> m_listLookups;  // the translation's type lookups, in its order
    std::vector<CPatch> m_listPatches;
    std::vector<CExprToken> m_tokens;
};

// The compiled conditions of the rules fired through one interpreter view,
// made at a rule's first firing and made again when its condition text or a
// property's type changes. Holds no pointer it dereferences beyond the rule
// being fired.
class CCompiledConditions {
  public:
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }

    // What is kept for one rule.
    struct CEntry {
        const CRule* pRule = nullptr;                   // the rule the entry was made for
        std::string strSource;                          // and its condition
        std::unique_ptr<CCompiledCondition> pCompiled;  // null: textual path
    };

    // Whether the rule's condition holds, or nullopt for the textual path.
    std::optional<bool> Evaluate(const CRule& rule, CZenkorDoc& doc, const CTcl80& tcl);
    // The same with the entry the caller keeps for the rule (made again when
    // it was made for another rule or condition).
    std::optional<bool> Evaluate(const CRule& rule, CZenkorDoc& doc, const CTcl80& tcl,
                                 CEntry& entry);
    // Entries for a cluster's rules in firing order, so that a run walks them
    // in step with the rules; nRules of them.
    std::vector<CEntry>& ClusterEntries(const void* pCluster, std::size_t nRules);

    // How many firings the compiled path decided.
    std::size_t GetCompiledFirings() const { return m_nCompiledFirings; }

    // Forgets every compiled condition.
    void Clear() {
        m_mapRules.clear();
        m_mapClusters.clear();
    }

  private:
    std::unordered_map<const CRule*, CEntry> m_mapRules;
    std::unordered_map<const void*, std::vector<CEntry>> m_mapClusters;
    bool m_bEnabled = true;
    std::size_t m_nCompiledFirings = 0;
};
