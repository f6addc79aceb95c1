#include "web/BoundedTcpServer.h"

#include <QTcpSocket>

#include "web/ConnectionBound.h"

CBoundedTcpServer::CBoundedTcpServer(CConnectionLimits limits, QObject* pParent)
    : QTcpServer(pParent), m_limits(limits) {}

void CBoundedTcpServer::incomingConnection(qintptr nSocket) {
    auto* pSocket = new QTcpSocket(this);
    if (!pSocket->setSocketDescriptor(nSocket)) {
        delete pSocket;
        return;
    }
    // Slots run in the order they were connected: the bound's first look at
    // each read comes before the HTTP server's, which connects its own while
    // addPendingConnection() announces the socket, and its second after.
    auto* pBound = new CConnectionBound(pSocket, m_limits);
    addPendingConnection(pSocket);
    pBound->FollowServer();
}
