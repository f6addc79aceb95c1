#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Tells when a window's first frame has been painted: after the paint that
// follows its first expose, from the event loop, so the whole window (every
// child) is drawn by then. The start-up benchmark's programs report through it,
// so that they are measured at the same point.
class CFirstFrameProbe : public QObject {
  public:
    // Watches window; calls done once, then deletes itself. A window already on
    // screen is asked for a new frame and reports that one.
    static void Watch(QWidget& window, std::function<void()> done);

  private:
    CFirstFrameProbe(QWidget& window, std::function<void()> done);
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    QWidget& m_window;
    std::function<void()> m_done;
    bool m_bPainted = false;
};
