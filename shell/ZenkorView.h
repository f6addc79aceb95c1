#pragma once

#include "engine/InterpreterView.h"
#include "common/DialogPromptPort.h"

class CDoc2;
class CZenkorDoc;

// The only view of the knowledge-base document. It hosts the interpreter the
// engine evaluates with (the engine finds it as the document's first view),
// answers the engine's prompts with the prompt dialogs, and opens the main
// screen. Its frame is never shown.
class CZenkorView : public CInterpreterView {
  public:
    CZenkorView();

    CZenkorDoc* GetDocument() const;

    // Records the working-memory document and opens the main screen; returns
    // when the main screen has closed, with its DoModal result (-1: it could
    // not be shown).
    int StartMainScreen(CDoc2& doc2);
    // Runs the main screen modally over both documents.
    int OnMainScreen();

    CDoc2* m_pDoc2 = nullptr;

  private:
    CDialogPromptPort m_promptPort;
};
