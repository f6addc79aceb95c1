#pragma once

class CClock;
class CFiringObserver;
class CPromptPort;
class CRule;
class CTcl80;

// What a firing rule reaches through its view: the interpreter, the prompt
// port, the clock and the observer. A rule whose view is missing, or is not
// an interpreter view, still evaluates (with an interpreter of its own),
// closes every prompt without an answer and takes the local date.
struct CRuleEnvironment {
    const CTcl80& tcl;
    CPromptPort& port;
    const CClock& clock;
    CFiringObserver* pObserver;
};

CRuleEnvironment EnvironmentOf(const CRule& rule);
