#pragma once

#include "engine/PromptPort.h"

// The engine's prompts as the program shows them: dialogs 152 (list), 153
// (date) and 154 (typed number), each run modally over the screen that
// started the inference. A prompt closed without OK answers with empty text.
class CDialogPromptPort : public CPromptPort {
  public:
    std::string AskList(const CPromptRequest& request) override;
    std::string AskDate(const CPromptRequest& request) override;
    std::string AskText(const CPromptRequest& request) override;
};
