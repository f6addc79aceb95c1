#include "web/Consultation.h"

#include <QCoreApplication>
#include <cmath>
#include <utility>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWebSocket>

#include "web/SessionProcess.h"

namespace {

constexpr const char* kPdfName = "programme.pdf";
constexpr qsizetype kMaxCommandParts = 4;
constexpr qsizetype kMaxCommandText = 16 * 1024;
constexpr double kMaxCommandNumber = 1e9;  // ids and row numbers, with room to spare

QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A command the session may be given: a JSON array of a name and at most three
// strings or whole numbers. Which commands exist is the session's business (it
// refuses what it does not know); the server keeps it to one line of JSON, and
// turns ["print", ...] into a PDF in the consultation's own folder.
std::optional<QByteArray> CheckCommand(const QString& strMessage) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(strMessage.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        return std::nullopt;
    }
    QJsonArray command = doc.array();
    if (command.isEmpty() || command.size() > kMaxCommandParts || !command[0].isString()) {
        return std::nullopt;
    }
    for (const auto& part : command) {
        const bool bText = part.isString() && part.toString().size() <= kMaxCommandText;
        const double v = part.toDouble();
        const bool bNumber = part.isDouble() && std::abs(v) <= kMaxCommandNumber && v == std::floor(v);
        if (!bText && !bNumber) {
            return std::nullopt;
        }
    }
    if (command[0].toString() == "print") {
        command = QJsonArray{"print", kPdfName};
    }
    return QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace

void EndSocket(std::unique_ptr<QWebSocket> socket, const char* strReason,
               QWebSocketProtocol::CloseCode nCode) {
    QWebSocket* pSocket = socket.release();
    // Owned by the application meanwhile, so that a server stopping now frees it too.
    pSocket->setParent(QCoreApplication::instance());
    if (pSocket->state() == QAbstractSocket::ConnectedState) {
        pSocket->sendTextMessage(QString::fromUtf8(Compact({{"ended", strReason}})));
        pSocket->close(nCode, strReason);
    }
    // The socket lives on until the browser has the last words, or is cut
    // off when it does not answer the close.
    QObject::connect(pSocket, &QWebSocket::disconnected, pSocket, &QObject::deleteLater);
    QTimer::singleShot(CConsultation::kCloseGraceMs, pSocket, [pSocket] {
        pSocket->abort();
        pSocket->deleteLater();
    });
}

CConsultation::CConsultation(std::unique_ptr<QWebSocket> socket, const CWebOptions& options,
                             std::unique_ptr<CSessionProcess> session, QByteArray firstLine,
                             QObject* pParent)
    : QObject(pParent),
      m_pSocket(std::move(socket)),
      m_options(options),
      m_pSession(std::move(session)),
      m_firstLine(std::move(firstLine)) {
    m_pSocket->setParent(nullptr);
    m_pSocket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(options.nMaxMessage));
    m_pSocket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(options.nMaxMessage));
    m_nTokens = options.nCommandsPerSecond;
    m_clockTokens.start();

    connect(m_pSocket.get(), &QWebSocket::textMessageReceived, this, &CConsultation::OnCommand);
    connect(m_pSocket.get(), &QWebSocket::binaryMessageReceived, this,
            [this] { End(kEndRefused); });
    connect(m_pSocket.get(), &QWebSocket::disconnected, this, [this] { End(kEndFinished); });

    m_timerIdle.setSingleShot(true);
    m_timerIdle.setInterval(options.nIdleSeconds * 1000);
    connect(&m_timerIdle, &QTimer::timeout, this, [this] { End(kEndIdle); });
    m_timerAnswer.setSingleShot(true);
    m_timerAnswer.setInterval(options.nAnswerSeconds * 1000);
    connect(&m_timerAnswer, &QTimer::timeout, this, [this] { End(kEndHung); });

    connect(m_pSession.get(), &CSessionProcess::Line, this, &CConsultation::OnStateLine);
    connect(m_pSession.get(), &CSessionProcess::Ended, this, &CConsultation::End);
}

CConsultation::~CConsultation() {
    if (m_pSocket) {
        m_pSocket->disconnect(this);
        EndSocket(std::move(m_pSocket), kEndFinished, QWebSocketProtocol::CloseCodeGoingAway);
    }
}

bool CConsultation::Start() {
    m_timerIdle.start();
    if (!m_firstLine.isEmpty()) {
        OnStateLine(std::exchange(m_firstLine, {}));
        return !m_bEnded;
    }
    m_pSession->Start();
    m_timerAnswer.start();  // the first state line
    ++m_nPending;
    return !m_bEnded;
}

bool CConsultation::TakeToken() {
    // A bucket of one second's commands, refilled as time passes.
    const double nRate = m_options.nCommandsPerSecond;
    m_nTokens = std::min(nRate, m_nTokens + m_clockTokens.restart() * nRate / 1000.0);
    if (m_nTokens < 1) {
        return false;
    }
    m_nTokens -= 1;
    return true;
}

void CConsultation::OnCommand(const QString& strMessage) {
    if (m_bEnded) {
        return;
    }
    m_timerIdle.start();
    const auto command = CheckCommand(strMessage);
    if (!command || !TakeToken() || m_nPending >= kMaxPending) {
        End(kEndRefused);
        return;
    }
    if (m_nPending++ == 0) {
        m_timerAnswer.start();
    }
    m_pSession->Write(*command);
}

void CConsultation::OnStateLine(QByteArray line) {
    if (m_bEnded) {
        return;
    }
    m_nPending = std::max(0, m_nPending - 1);
    if (m_nPending > 0) {
        m_timerAnswer.start();
    } else {
        m_timerAnswer.stop();
    }
    // Browser locations name files in this consultation's folder: the page
    // knows them by their place under it.
    if (m_strFolder.isEmpty()) {
        m_strFolder = m_pSession->Folder();
        m_strCanonicalFolder = QDir(m_strFolder).canonicalPath();
    }
    line.replace("\"location\":\"" + m_strCanonicalFolder.toUtf8(), "\"location\":\"");
    line.replace("\"location\":\"" + m_strFolder.toUtf8(), "\"location\":\"");
    // The picture page the program made comes in the state line; the browser
    // is told only its pictures, never given the page (it names this
    // consultation's folder).
    static const QRegularExpression page(R"(,"page":("(?:[^"\\]|\\.)*"))");
    QString strPage;
    if (const QRegularExpressionMatch match = page.match(QString::fromUtf8(line));
        match.hasMatch()) {
        const QJsonDocument text = QJsonDocument::fromJson("[" + match.captured(1).toUtf8() + "]");
        strPage = text.array().at(0).toString();
        line.replace(match.captured(0).toUtf8(), QByteArray());
    }
    if (line.contains("\"location\":\"/1.htm\"")) {
        SendPictures(strPage);
    }
    if (line.contains("{\"printed\":")) {
        SendPdf();
    }
    m_pSocket->sendTextMessage(QString::fromUtf8(line));
    if (line.startsWith("{\"dialog\":null")) {
        End(kEndFinished);
    }
}

void CConsultation::SendPictures(const QString& strPage) {
    // The picture page names each picture in an <img> element; the browser is
    // given the names alone and fetches the pictures from /image/ itself.
    QJsonArray names;
    static const QRegularExpression img(R"(<img src="[^"]*/image/([^"/]*)\"></img>)");
    for (auto it = img.globalMatch(strPage); it.hasNext();) {
        names.append(it.next().captured(1));
    }
    m_pSocket->sendTextMessage(QString::fromUtf8(Compact({{"pictures", names}})));
}

void CConsultation::SendPdf() {
    QFile pdf(QDir(m_strFolder).filePath(kPdfName));
    if (pdf.open(QIODevice::ReadOnly) && pdf.size() <= kMaxPdf) {
        m_pSocket->sendBinaryMessage(pdf.readAll());
    }
    pdf.remove();
}

void CConsultation::End(const char* strReason) {
    if (m_bEnded) {
        return;
    }
    m_bEnded = true;
    m_timerIdle.stop();
    m_timerAnswer.stop();
    // The process is stopped now; its folder goes with the consultation.
    m_pSession->disconnect(this);
    m_pSession->Stop();
    m_pSocket->disconnect(this);
    const bool bNormal = qstrcmp(strReason, kEndFinished) == 0;
    EndSocket(std::move(m_pSocket), strReason,
              bNormal ? QWebSocketProtocol::CloseCodeNormal
                      : QWebSocketProtocol::CloseCodePolicyViolated);
    emit Ended(this);
}
