#include "web/ConnectionBound.h"

#include "web/HttpSocket.h"

namespace {

constexpr const char* kStatusTimeout = "408 Request Timeout";
constexpr const char* kStatusTooLarge = "413 Content Too Large";
constexpr const char* kStatusHeadersTooLarge = "431 Request Header Fields Too Large";

}  // namespace

CConnectionBound::CConnectionBound(CHttpSocket* pSocket, const CConnectionLimits& limits)
    : QObject(pSocket), m_pSocket(pSocket), m_limits(limits) {
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CConnectionBound::OnArrived);
    m_timerDeadline.setSingleShot(true);
    connect(&m_timerDeadline, &QTimer::timeout, this, &CConnectionBound::OnDeadline);
    m_timerDeadline.start(m_limits.nRequestTimeoutMs);
}

void CConnectionBound::FollowServer() {
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CConnectionBound::OnServerRead);
}

void CConnectionBound::OnArrived() {
    if (m_bDone) {
        return;
    }
    m_bAwaitingServer = true;
    const qint64 nAvailable = m_pSocket->bytesAvailable();
    const qint64 nNew = qMax<qint64>(0, nAvailable - m_nUnread);
    m_nUnanswered += nNew;
    if (!m_bHeadersDone && nNew > 0) {
        // The new bytes are the last of those unread; no more than the bound
        // is looked at, since going past it refuses the request anyway.
        const qint64 nLook = qMin(nNew, m_limits.nMaxHeaderBytes + 1);
        const QByteArray unread = m_pSocket->peek(nAvailable - nNew + nLook);
        FollowHeaders(unread.sliced(qMin(unread.size(), nAvailable - nNew)));
    }
    if (m_nHeaderBytes > m_limits.nMaxHeaderBytes) {
        Refuse(kStatusHeadersTooLarge);
    } else if (m_nUnanswered > m_limits.nMaxUnansweredBytes) {
        Refuse(m_bHeadersDone ? kStatusTooLarge : kStatusHeadersTooLarge);
    } else {
        m_nToWrite = m_pSocket->bytesToWrite();
    }
}

void CConnectionBound::OnServerRead() {
    if (m_bDone) {
        return;
    }
    m_bAwaitingServer = false;
    m_nUnread = m_pSocket->bytesAvailable();
    // Qt's server writes its answer from within the read, into the socket's
    // buffer; the bytes it left unread belong to the requests after it.
    if (m_pSocket->bytesToWrite() > m_nToWrite) {
        StartRequest(m_nUnread);
        m_timerDeadline.start(m_limits.nRequestTimeoutMs);
    }
}

void CConnectionBound::StartRequest(qint64 nLeft) {
    m_nUnanswered = nLeft;
    m_nHeaderBytes = 0;
    m_nLineLength = 0;
    m_bSawLine = false;
    m_bHeadersDone = false;
    if (nLeft > 0) {
        FollowHeaders(m_pSocket->peek(qMin(nLeft, m_limits.nMaxHeaderBytes + 1)));
    }
}

void CConnectionBound::FollowHeaders(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (m_bHeadersDone) {
            return;
        }
        if (m_bSawLine) {
            ++m_nHeaderBytes;
        }
        if (c == '\n') {
            // A blank line ends the headers, once the request line has come.
            m_bHeadersDone = m_bSawLine && m_nLineLength == 0;
            m_nLineLength = 0;
        } else if (c != '\r') {
            if (!m_bSawLine) {
                m_bSawLine = true;
                m_nHeaderBytes = 1;
            }
            ++m_nLineLength;
        }
    }
}

void CConnectionBound::OnDeadline() {
    if (m_bDone) {
        return;
    }
    if (m_bAwaitingServer && m_pSocket->HasReader()) {
        // The server cut the socket's connections after the bound's first
        // look and upgraded it: its WebSocket reads it now.
        LetGo();
        return;
    }
    Refuse(m_nUnanswered > 0 ? kStatusTimeout : nullptr);
}

void CConnectionBound::Refuse(const char* strStatus) {
    LetGo();
    // What is buffered is never read: the HTTP server, still to look at this
    // read, finds nothing new, and nothing more is read once closing.
    m_pSocket->skip(m_pSocket->bytesAvailable());
    if (strStatus != nullptr && m_pSocket->state() == QAbstractSocket::ConnectedState) {
        m_pSocket->write(QByteArray("HTTP/1.1 ") + strStatus +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    m_pSocket->disconnectFromHost();
    // A peer that takes not even the answer is cut.
    QTimer::singleShot(m_limits.nCloseGraceMs, m_pSocket, [pSocket = m_pSocket] {
        if (pSocket->state() != QAbstractSocket::UnconnectedState) {
            pSocket->abort();
        }
    });
}

void CConnectionBound::LetGo() {
    m_bDone = true;
    m_timerDeadline.stop();
    disconnect(m_pSocket, nullptr, this, nullptr);
}
