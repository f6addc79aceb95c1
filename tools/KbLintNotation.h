#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "KbLintTrial.h"
#include "KbSource.h"

// Reading a rule's condition and action with the engine's own grammar, before a
// grower meets them. A condition is rewritten as the engine rewrites it (blanks
// dropped, references and ask markers replaced by a value of their property's type,
// "Multi-Value" clauses decided, "now", date functions and date literals turned into
// numbers) and handed to the interpreter's grammar; an action is read as the
// sequence of assignments "@concept.property=value;" that the engine performs.
//
// An error is a text the engine rejects or misreads whatever the working memory
// holds; a warning is one it rejects on some values only (a division by a value
// that can be 0). nOffset is the byte, in the text as written, where the fault begins.
struct CNotationFinding {
    bool bError = true;
    std::size_t nOffset = 0;
    std::string strMessage;
};

std::vector<CNotationFinding> CheckConditionGrammar(const CKbSource& source,
                                                    const std::string& strCondition);

// The same, and then, when that finds no error, the engine's own rewriting and
// evaluation tried (KbLintTrial.h): what it rejects there is an error too.
std::vector<CNotationFinding> CheckCondition(const CKbSource& source,
                                             const std::string& strCondition,
                                             CConditionTrial& trial);

// The assignments of an action, each as the engine reads it.
struct CAssignment {
    std::size_t nAt = 0;  // the "@"
    std::string strConcept, strProperty;
    std::size_t nValue = 0;  // the value's first byte (after "=" and blanks)
    std::string strValue;    // trimmed, up to the ";"
};

// Finds what does not fit the assignment grammar, and the value faults of each
// assignment whose property the knowledge base has: a text value not in double
// quotes or followed by more text, a number that is not one, arithmetic that the
// interpreter rejects. listAssignments receives the assignments read.
std::vector<CNotationFinding> CheckAction(const CKbSource& source, const std::string& strAction,
                                          std::vector<CAssignment>& listAssignments);
