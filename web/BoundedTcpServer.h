#pragma once

#include <QTcpServer>

#include "web/ConnectionLimits.h"

// The listening socket of fulbex-web. Qt's HTTP server buffers a request's
// headers and body without limit, so each accepted connection gets a
// CConnectionBound that sees its bytes before the HTTP server reads them and
// closes it when it sends too much, or too slowly, before its answer.
class CBoundedTcpServer : public QTcpServer {
    Q_OBJECT
  public:
    explicit CBoundedTcpServer(CConnectionLimits limits = {}, QObject* pParent = nullptr);

  protected:
    void incomingConnection(qintptr nSocket) override;

  private:
    CConnectionLimits m_limits;
};
