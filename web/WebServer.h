#pragma once

#include <QAbstractHttpServer>
#include <QSet>

#include "web/SessionPool.h"
#include "web/WebFiles.h"
#include "web/WebOptions.h"

class CConsultation;

// The HTTP side serves the files of CWebFiles with strict headers; a WebSocket
// on /session whose Origin is the page's own starts a consultation, as long
// as fewer than the limit are running.
class CWebServer : public QAbstractHttpServer {
    Q_OBJECT
  public:
    // The path of the consultations' WebSocket.
    static constexpr const char* kSessionPath = "/session";

    CWebServer(const CWebOptions& options, const QString& strSessionTool);
    ~CWebServer() override;

    int ConsultationCount() const { return static_cast<int>(m_setConsultations.size()); }

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* pSocket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* pSocket) override;

  private:
    void OnWebSocket();
    bool IsOwnOrigin(const QWebSocket& socket) const;
    void OnEnded(CConsultation* pConsultation);
    // The pool may fill what the consultations leave of the limit.
    void ResizePool() { m_pool.SetRoom(m_options.nMaxConsultations - ConsultationCount()); }

    const CWebOptions& m_options;
    QString m_strSessionTool;
    CWebFiles m_files;
    QSet<CConsultation*> m_setConsultations;
    CSessionPool m_pool;
};
