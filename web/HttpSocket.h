#pragma once

#include <QMetaMethod>
#include <QTcpSocket>

// A browser connection as fulbex-web accepts it: a TCP socket that can say
// whether anyone still reads it (a socket the HTTP server dropped is read by
// no one, one it upgraded is read by its WebSocket).
class CHttpSocket : public QTcpSocket {
  public:
    using QTcpSocket::QTcpSocket;

    bool HasReader() const {
        return isSignalConnected(QMetaMethod::fromSignal(&QTcpSocket::readyRead));
    }
};
