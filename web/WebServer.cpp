#include "web/WebServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include "web/Consultation.h"

namespace {

using EStatus = QHttpServerResponder::StatusCode;


// The page runs only its own scripts and styles, talks only to its own
// server, and may not be framed. The manual is shown in a frame of the page,
// sandboxed, with pictures and styles and no script.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
    "connect-src 'self'; frame-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";
constexpr const char* kHelpPolicy =
    "default-src 'none'; img-src 'self'; style-src 'self' 'unsafe-inline'; sandbox; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'self'";

void Reply(QHttpServerResponder responder, EStatus nStatus,
           const QByteArray& body, const QByteArray& mimeType, const char* strPolicy) {
    responder.writeStatusLine(nStatus);
    responder.writeHeader("Content-Type", mimeType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeHeader("Content-Security-Policy", strPolicy);
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Cache-Control", "no-cache");
    responder.writeHeader("X-Frame-Options",
                          strPolicy == kHelpPolicy ? "SAMEORIGIN" : "DENY");
    responder.writeBody(body);
}

}  // namespace

CWebServer::CWebServer(const CWebOptions& options, const QString& strSessionTool)
    : m_options(options),
      m_strSessionTool(strSessionTool),
      m_files(options.strDataDir),
      m_pool(options, strSessionTool) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &CWebServer::OnWebSocket);
    ResizePool();
}

CWebServer::~CWebServer() {
    const auto consultations = m_setConsultations;
    for (CConsultation* pConsultation : consultations) {
        pConsultation->disconnect(this);
        delete pConsultation;
    }
}

bool CWebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* pSocket) {
    // A WebSocket upgrade is taken here and handed over as a QWebSocket
    // (OnWebSocket); only the consultations' path has one.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        return request.url().path() == kSessionPath;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        Reply(makeResponder(request, pSocket), EStatus::MethodNotAllowed, "method not allowed\n",
              "text/plain; charset=utf-8", kPagePolicy);
        return true;
    }
    const auto file = m_files.Find(request.url().path(QUrl::FullyDecoded));
    if (!file) {
        return false;
    }
    Reply(makeResponder(request, pSocket), EStatus::Ok, file->data, file->mimeType,
          file->nKind == CWebFiles::EKind::Help ? kHelpPolicy : kPagePolicy);
    return true;
}

void CWebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* pSocket) {
    Reply(makeResponder(request, pSocket), EStatus::NotFound, "not found\n", "text/plain; charset=utf-8",
          kPagePolicy);
}

bool CWebServer::IsOwnOrigin(const QWebSocket& socket) const {
    const QString strOrigin = socket.origin();
    if (!m_options.strOrigin.isEmpty()) {
        return strOrigin == m_options.strOrigin;
    }
    // The Host the browser asked for is the page's own; a page from anywhere
    // else carries its own origin and is turned away.
    const QByteArray host = socket.request().rawHeader("Host");
    return !host.isEmpty() && strOrigin == "http://" + QString::fromLatin1(host);
}

void CWebServer::OnWebSocket() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket) {
            continue;
        }
        if (socket->requestUrl().path() != kSessionPath || !IsOwnOrigin(*socket)) {
            EndSocket(std::move(socket), CConsultation::kEndRefused,
                      QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        if (ConsultationCount() >= m_options.nMaxConsultations) {
            EndSocket(std::move(socket), CConsultation::kEndBusy,
                      static_cast<QWebSocketProtocol::CloseCode>(1013));  // try again later
            continue;
        }
        // A session started ahead when one is ready; else one started now.
        auto ready = m_pool.Take();
        if (!ready) {
            ready = CSessionPool::CReady{std::make_unique<CSessionProcess>(m_options, m_strSessionTool), {}};
        }
        auto* pConsultation = new CConsultation(std::move(socket), m_options,
                                                std::move(ready->pSession),
                                                std::move(ready->firstLine));
        m_setConsultations.insert(pConsultation);
        connect(pConsultation, &CConsultation::Ended, this, &CWebServer::OnEnded);
        ResizePool();
        pConsultation->Start();
    }
}

void CWebServer::OnEnded(CConsultation* pConsultation) {
    m_setConsultations.remove(pConsultation);
    pConsultation->deleteLater();
    ResizePool();
}
