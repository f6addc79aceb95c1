#pragma once

#include "engine/Clock.h"
#include "engine/CompiledCondition.h"
#include "engine/IncrementalRun.h"
#include "engine/PromptPort.h"
#include "engine/RuleEnvironment.h"
#include "engine/Tcl80.h"
#include "kb/View.h"

class CFiringObserver;

// The view the engine finds as the document's first view: it hosts the
// interpreter and tells the engine how to reach the user (prompt port), what
// day it is (clock) and who watches the firings (observer). The shell's view
// and fulbex-kb's consult derive from it. Port, clock and observer are not
// owned; each must outlive its use. Without a port every prompt is closed
// without an answer; without a clock the local date is used.
class CInterpreterView : public CView {
  public:
    CTcl80& GetInterpreter() { return m_wndInterpreter; }
    const CTcl80& GetInterpreter() const { return m_wndInterpreter; }

    void SetPromptPort(CPromptPort* pPort) { m_pPromptPort = pPort; }
    CPromptPort& GetPromptPort() { return m_pPromptPort ? *m_pPromptPort : m_noPrompts; }

    void SetClock(const CClock* pClock) { m_pClock = pClock; }
    const CClock& GetClock() const { return m_pClock ? *m_pClock : m_localClock; }

    void SetFiringObserver(CFiringObserver* pObserver) { m_pObserver = pObserver; }
    CFiringObserver* GetFiringObserver() const { return m_pObserver; }

    // Room the engine reuses between the rules it fires here.
    CRuleBuffers& GetRuleBuffers() { return m_buffers; }

    // The conditions compiled for the rules fired here (on unless switched
    // off; a firing observer that wants the translated text is shown it, so
    // rules then take the textual path).
    CCompiledConditions& GetCompiledConditions() { return m_compiled; }

    // The records of the inferences run here, for repeated runs (on unless
    // switched off; a firing observer that does not follow repeated runs is
    // shown every firing, so runs then fire every rule).
    CIncrementalRuns& GetIncrementalRuns() { return m_incremental; }

  private:
    CTcl80 m_wndInterpreter;
    CPromptPort* m_pPromptPort = nullptr;
    const CClock* m_pClock = nullptr;
    CFiringObserver* m_pObserver = nullptr;
    CNoPromptPort m_noPrompts;
    CLocalClock m_localClock;
    CRuleBuffers m_buffers;
    CCompiledConditions m_compiled;
    CIncrementalRuns m_incremental;
};
