/*
 * Queues Qt's messages from construction until Release, which restores the earlier handler and
 * replays them in order. The handler is a plain function pointer with no object attached, so
 * g_pHolder leads it to the queue.
 */
#include "shell/QtStartup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/DisplayCheck.h"

namespace {

CHeldQtMessages* g_pHolder = nullptr;

std::string EnvOrEmpty(const char* pName) {
    const char* pValue = std::getenv(pName);
    return pValue != nullptr ? pValue : "";
}

}  // namespace

CHeldQtMessages::CHeldQtMessages() {
    g_pHolder = this;
    m_bHolding = true;
    m_previousHandler = qInstallMessageHandler(&CHeldQtMessages::Hold);
}

CHeldQtMessages::~CHeldQtMessages() {
    Release();
}

void CHeldQtMessages::Release() {
    // The destructor calls this again after an explicit Release; the flag makes that second call
    // do nothing.
    if (!m_bHolding) {
        return;
    }
    m_bHolding = false;
    qInstallMessageHandler(m_previousHandler);
    g_pHolder = nullptr;
    for (const CHeldMessage& held : m_listHeld) {
        const QMessageLogContext context(held.pFile, held.nLine, held.pFunction, held.pCategory);
        qt_message_output(held.type, context, held.strText);
    }
    m_listHeld.clear();
}

void CHeldQtMessages::Hold(QtMsgType type, const QMessageLogContext& context,
                           const QString& strText) {
    // Qt aborts once a fatal message's handler returns, so the process must end here. _Exit runs
    // no destructors, so messages already held are dropped.
    if (type == QtFatalMsg) {
        const std::string strLine =
            PlatformFailed(EnvOrEmpty("QT_QPA_PLATFORM"), EnvOrEmpty("DISPLAY"));
        std::fprintf(stderr, "%s\n", strLine.c_str());
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    if (g_pHolder != nullptr) {
        g_pHolder->m_listHeld.push_back(
            {type, context.file, context.line, context.function, context.category, strText});
    }
}
