#pragma once

#include <QObject>
#include <QTimer>

#include "web/ConnectionLimits.h"

class CHttpSocket;

// Watches one HTTP connection for the HTTP server, as a child of its socket.
//
// It looks at each read twice: before the server (OnArrived: the new bytes,
// still unread, are counted and the request's headers followed) and after it
// (OnServerRead: what the server left unread, and whether it answered).
// Bytes received and not yet answered beyond the bound give 431 (still in
// the headers) or 413, and the connection is closed; no answer within the
// request time gives 408 (or, when nothing was sent, a plain close).
//
// When the server hands an upgraded connection to its WebSocket server it
// cuts every connection of the socket, so the second look never comes: at
// its deadline the bound then lets the socket go, to the consultation's own
// bounds. A socket the server dropped in the same way and no one reads (a
// request it could not parse) is closed there instead.
class CConnectionBound : public QObject {
    Q_OBJECT
  public:
    CConnectionBound(CHttpSocket* pSocket, const CConnectionLimits& limits);

    // Connects the second look; called once the HTTP server has the socket.
    void FollowServer();

  private:
    void OnArrived();
    void OnServerRead();
    void OnDeadline();
    // Follows the request's line and headers over bytes just received.
    void FollowHeaders(const QByteArray& bytes);
    // Starts the next request: its bytes so far are those left unread.
    void StartRequest(qint64 nLeft);
    // Answers with STATUS (when not null), closes, and watches no more.
    void Refuse(const char* strStatus);
    // Lets the socket go: the HTTP server no longer reads it.
    void LetGo();

    CHttpSocket* m_pSocket;
    CConnectionLimits m_limits;
    QTimer m_timerDeadline;
    qint64 m_nUnanswered = 0;   // received since the last answer
    qint64 m_nUnread = 0;       // received and left unread by the server
    qint64 m_nToWrite = 0;      // the socket's unwritten answer bytes before the server's look
    qint64 m_nHeaderBytes = 0;  // of the current request, up to its blank line
    qint64 m_nLineLength = 0;   // of the current header line, without CR
    bool m_bSawLine = false;    // the request line has begun (blank lines before it are skipped)
    bool m_bHeadersDone = false;
    bool m_bAwaitingServer = false;  // the first look ran, the second not yet
    bool m_bDone = false;
};
