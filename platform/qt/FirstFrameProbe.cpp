#include "platform/qt/FirstFrameProbe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

CFirstFrameProbe::CFirstFrameProbe(QWidget& window, std::function<void()> done)
    : QObject(&window), m_window(window), m_done(std::move(done)) {
    m_window.installEventFilter(this);
}

void CFirstFrameProbe::Watch(QWidget& window, std::function<void()> done) {
    new CFirstFrameProbe(window, std::move(done));  // owned by the window, deleted once done
    // Painted already (the expose came before we looked): the next frame is
    // the first one we can see.
    const QWindow* pHandle = window.windowHandle();
    if (pHandle != nullptr && pHandle->isExposed()) {
        window.update();
    }
}

bool CFirstFrameProbe::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == &m_window && pEvent->type() == QEvent::Paint && !m_bPainted) {
        m_bPainted = true;
        // The children are painted after the window itself, in the same pass,
        // and the frame is flushed at its end: report from the next pass.
        QTimer::singleShot(0, this, [this] {
            auto done = std::move(m_done);
            deleteLater();
            done();
        });
    }
    return false;
}
