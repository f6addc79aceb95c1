#pragma once

#include <string>
#include <string_view>

class CRule;
struct CRuleBuffers;

// Condition translation, an operation of the rule being fired: rule.m_pDoc
// gives the knowledge base and working memory, rule.m_pView the interpreter,
// prompt port and clock (see RuleEnvironment.h).
//
// 1. blanks (space, CR, LF) outside double quotes are dropped;
// 2. every "@concept.property" is replaced: an absent slot by the property's
//    default (unquoted, and written to working memory) or, without one, by
//    the ask marker "$concept.property"; a present "Multi-Value" slot decides
//    its clause (token, operator, quoted value) as "1==1" or "1>1"; a present
//    "integer", "real" or "date" slot gives its first value, any other its
//    first value in double quotes;
// 3. ask markers are resolved (ResolveAskMarkers, which may ask the user);
// 4. the date rules are applied.
// The result is the expression handed to EvalCondition. Any text ends
// translation without reading past it.
std::string TranslateCondition(CRule& rule, std::string_view strCondition);
// The same, working in the room of the buffers (see CRuleBuffers): the result
// is built in buffers.strText, taken from them, and may be handed back there.
std::string TranslateCondition(CRule& rule, std::string_view strCondition, CRuleBuffers& buffers);

// Latin capitals to lower case; "now" to today's "#d/m/yyyy#"; the date
// functions month(...), year(...) and day(...) of a date literal plus an
// optional day offset to their values; every date literal "#d/m/y#" (each
// part an integer expression, two-digit years widened, rolled over as a
// calendar does) to its day number from 1 January 1965.
std::string ApplyDateRules(CRule& rule, std::string strText);

// Step 1 of the translation, into `out` (its room reused): blanks (space,
// CR, LF) outside double quotes dropped.
void RemoveConditionBlanks(std::string_view text, std::string& out);
// The first step of the date rules: Latin capitals to lower case, in place.
void LowerLatin(std::string& s);
// Whether a lower-cased text holds anything the date rules rewrite: "now",
// a date function's name ("month", "year", "day") or a "#".
bool HoldsDateNotation(std::string_view s);

// The day number of a date literal "#d/m/y#", as ApplyDateRules reads it.
long long DayNumberOfLiteral(CRule& rule, std::string_view strLiteral);
