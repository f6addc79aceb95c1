#pragma once

#include <string>
#include <vector>

class CClock;
class CProperty;

// The three questions the engine may put to the user while it translates a
// condition, one per property type: a list of allowed values ("nominal"), a
// date ("date") and a typed number ("real", "integer").
enum class PromptKind { List, Date, Text };

// What a prompt is given. All texts are Windows-1256 byte strings.
struct CPromptRequest {
    PromptKind nKind = PromptKind::Text;
    const CProperty* pProperty = nullptr;  // the property asked about; never null
    std::string strConcept;                // names as the ask marker spells them
    std::string strProperty;
    std::string strPrompt;  // copy of the property's question text
    // List prompt: the keys of the property's allowed values, in the order of
    // its text map; a list box sorts them itself. Empty for the other kinds.
    std::vector<std::string> listValues;
    // Date prompt: the clock the answer is checked against (the engine's own,
    // so a fixed "today" holds for "now" and for the prompt alike).
    const CClock* pClock = nullptr;
};

// The port through which the engine asks the user. Each call shows one modal
// prompt and hands back its answer: the text its OK step produced (see
// PromptLogic.h), or empty text when the prompt was closed without OK.
//   list: one of request.listValues;  date: "#d/m/yyyy#";  text: as typed.
// The engine writes a non-empty answer to working memory and puts it into
// the condition; an empty one is not written, so the question can come again.
class CPromptPort {
  public:
    virtual ~CPromptPort() = default;
    virtual std::string AskList(const CPromptRequest& request) = 0;
    virtual std::string AskDate(const CPromptRequest& request) = 0;
    virtual std::string AskText(const CPromptRequest& request) = 0;
};

// A port that closes every prompt without OK: used when nobody can answer.
class CNoPromptPort : public CPromptPort {
  public:
    std::string AskList(const CPromptRequest&) override { return {}; }
    std::string AskDate(const CPromptRequest&) override { return {}; }
    std::string AskText(const CPromptRequest&) override { return {}; }
};
