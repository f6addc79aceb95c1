#include "web/BoundedTcpServer.h"

#include <unistd.h>

#include "web/ConnectionBound.h"
#include "web/HttpSocket.h"

CBoundedTcpServer::CBoundedTcpServer(CConnectionLimits limits, QObject* pParent)
    : QTcpServer(pParent), m_limits(limits) {}

void CBoundedTcpServer::incomingConnection(qintptr nSocket) {
    auto* pSocket = new CHttpSocket(this);
    if (!pSocket->setSocketDescriptor(nSocket)) {
        // The socket did not take the descriptor, so it is ours to close.
        delete pSocket;
        ::close(static_cast<int>(nSocket));
        return;
    }
    // Slots run in the order they were connected: the bound's first look at
    // each read comes before the HTTP server's, which connects its own while
    // addPendingConnection() announces the socket, and its second after.
    auto* pBound = new CConnectionBound(pSocket, m_limits);
    addPendingConnection(pSocket);
    pBound->FollowServer();
}
