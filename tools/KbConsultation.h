#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/FiringObserver.h"
#include "engine/InterpreterView.h"
#include "engine/PromptPort.h"
#include "engine/QueuedPromptPort.h"

class CZenkorDoc;

// What `fulbex-kb consult` is made of: a consultation on the real engine
// played by script lines (JSON arrays of UTF-8 strings), its output one JSON
// object per line on standard output.

// Writes one output line and flushes it.
void PrintConsultLine(const nlohmann::ordered_json& line);

// "list", "date" or "text", as the output names a prompt.
const char* ConsultKindName(PromptKind kind);

// The trace: one line per rule fired.
class CTraceObserver : public CFiringObserver {
  public:
    void OnRuleFired(const CCluster* pCluster, const CRule& rule, const std::string& strExpression,
                     bool bHeld) override;
};

// The view the engine finds on the document: interpreter, queued answers, clock.
class CConsultView : public CInterpreterView {};

// What a script line names that the knowledge base does not have, or a text that
// Windows-1256 cannot hold: the line would otherwise test nothing and pass.
std::vector<std::string> ConsultWarnings(const CZenkorDoc& doc,
                                         const std::vector<std::string>& line);

// The script's commands over the document and its prompt port.
class CConsultation {
  public:
    CConsultation(CZenkorDoc& doc, CQueuedPromptPort& port) : m_doc(doc), m_port(port) {}

    // Whether the line is a known command with its number of arguments; why not in strError.
    static bool Check(const std::vector<std::string>& line, std::string& strError);

    // Runs one script line; false (with strError set) when the line is not a
    // known command.
    bool Run(const std::vector<std::string>& line, std::string& strError);

  private:
    CZenkorDoc& m_doc;
    CQueuedPromptPort& m_port;
};

bool IsBlankScriptLine(const std::string& line);

// A JSON array of strings, or why not.
bool ParseScriptLine(const std::string& text, std::vector<std::string>& line,
                     std::string& strError);
