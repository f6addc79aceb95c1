#pragma once

#include <string>
#include <string_view>

class CRule;

// Asking the user, operations of the rule being fired (rule.m_pDoc and
// rule.m_pView set). A clause is a stretch of the condition between two of
// the characters & and |, or between one and an end of the text.

// For each clause holding an ask marker, in order: not asked when the
// condition already holds with that clause false (and the later clauses
// that share a marker with it false, the other later ones true); asked,
// through AskUser, when the condition would hold with that clause and all
// later ones true; otherwise the clause becomes "1>1". Gives the condition
// with no clause left undecided.
std::string ResolveAskMarkers(CRule& rule, std::string strCondition);

// True when the two clause texts mention a common ask marker.
bool SharesAskMarker(CRule& rule, std::string_view strClauseA, std::string_view strClauseB);

// Fills every ask marker of the clause: from working memory when the slot is
// present (quoted unless "integer", "real" or "date"), otherwise with the
// prompt of the property's type ("nominal": list, quoted answer; "date":
// date; "real", "integer": typed text), a non-empty answer being recorded
// with AssignValue. A marker whose property has no prompt (another type, or
// a property the knowledge base lacks) becomes an empty quoted text.
std::string AskUser(CRule& rule, std::string_view strClause);
