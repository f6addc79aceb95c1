#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

// How long a server test waits for what should come at once.
constexpr int kWaitMs = 20000;

// Runs the event loop until done() holds or the time is up.
template <typename F>
bool WaitUntil(F done, int nMs = kWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > nMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
