#pragma once

#include <QtGlobal>

// What one browser connection may send before the server has answered it.
// The page makes only small GET requests, so these are generous; an upgraded
// WebSocket leaves them behind and lives by the consultation's own bounds
// (message size, unanswered commands, commands per second, idle time).
struct CConnectionLimits {
    // A request's line and headers.
    static constexpr qint64 kMaxHeaderBytes = 16 * 1024;
    // Everything received and not yet answered: headers, body, and any
    // requests sent ahead of their answers.
    static constexpr qint64 kMaxUnansweredBytes = 64 * 1024;
    // From the connection's start, or its last answer, to the next answer:
    // cuts a request that trickles in, and a kept-alive connection left idle.
    static constexpr int kRequestTimeoutMs = 10 * 1000;
    // How long a refused connection may take to take its answer before it is cut.
    static constexpr int kCloseGraceMs = 2 * 1000;

    qint64 nMaxHeaderBytes = kMaxHeaderBytes;
    qint64 nMaxUnansweredBytes = kMaxUnansweredBytes;
    int nRequestTimeoutMs = kRequestTimeoutMs;
    int nCloseGraceMs = kCloseGraceMs;
};
