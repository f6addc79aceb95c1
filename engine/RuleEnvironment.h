#pragma once

#include <string>

class CClock;
class CFiringObserver;
class CInterpreterView;
class CPromptPort;
class CRule;
class CTcl80;

// Working room a firing reuses from rule to rule, so that translating a
// condition and performing an action allocate nothing once the buffers have
// grown to the longest texts. A firing takes the buffers and gives them
// back when it ends; a firing that starts while another is under way (from
// a prompt) finds them taken and works with new ones. Only room is kept:
// nothing read from working memory or the knowledge base survives a rule.
struct CRuleBuffers {
    std::string strText;
    std::string strMask;
    std::string strAction;
};

// What a firing rule reaches through its view: the interpreter, the prompt
// port, the clock and the observer. A rule whose view is missing, or is not
// an interpreter view, still evaluates (with an interpreter of its own),
// closes every prompt without an answer and takes the local date.
struct CRuleEnvironment {
    const CTcl80& tcl;
    CPromptPort& port;
    const CClock& clock;
    CFiringObserver* pObserver;
    CInterpreterView* pView;  // null when the rule has no interpreter view
    CRuleBuffers* pBuffers;   // the view's buffers; null without a view
};

CRuleEnvironment EnvironmentOf(const CRule& rule);
