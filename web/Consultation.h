#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWebSocketProtocol>
#include <memory>

#include "web/WebOptions.h"

class CSessionProcess;
class QWebSocket;

// Says why to the browser ({"ended": REASON}), closes the socket with that
// code and frees it once closed, or after a grace when the peer keeps silent.
void EndSocket(std::unique_ptr<QWebSocket> socket, const char* strReason,
               QWebSocketProtocol::CloseCode nCode);

// One browser tab's consultation: its own `fulbex-kb session` process in a
// folder of its own (CSessionProcess), driven by the commands that come over
// the WebSocket and answered by the session's state lines.
//
// A child process per consultation keeps each grower's document and working
// memory apart by construction, and a fault, a hang or runaway memory ends
// that one process and nothing else.
//
// To the browser go, as text messages: each state line as the session wrote
// it (with the folder's path cut from browser locations, so that they read
// "/1.htm" and "/help/user_manual.htm#D1"), {"pictures":[NAME...]} before a
// state line that shows the picture page, and {"ended":REASON} before the
// socket closes; as a binary message, the PDF of ["print"] before its state line.
class CConsultation : public QObject {
    Q_OBJECT
  public:
    // Why a consultation ended, as the page is told.
    static constexpr const char* kEndFinished = "finished";
    static constexpr const char* kEndIdle = "idle";
    static constexpr const char* kEndFault = "fault";
    static constexpr const char* kEndHung = "hung";
    static constexpr const char* kEndRefused = "refused";
    static constexpr const char* kEndBusy = "busy";

    // The largest PDF sent.
    static constexpr qint64 kMaxPdf = 32 * 1024 * 1024;
    // Commands sent and not yet answered before the browser counts as flooding.
    static constexpr int kMaxPending = 4;
    // How long a closed socket may take to answer the close before it is cut.
    static constexpr int kCloseGraceMs = 1000;

    // The session is one started here, or one started ahead (firstLine is
    // then the state line it has shown already).
    CConsultation(std::unique_ptr<QWebSocket> socket, const CWebOptions& options,
                  std::unique_ptr<CSessionProcess> session, QByteArray firstLine = {},
                  QObject* pParent = nullptr);
    ~CConsultation() override;

    // Starts the session, or shows the first screen of one started ahead;
    // false when the consultation has ended already.
    bool Start();

  signals:
    // Once, when the consultation is over; the server then deletes it.
    void Ended(CConsultation* pConsultation);

  private:
    void OnCommand(const QString& strMessage);
    void OnStateLine(QByteArray line);
    void SendPictures(const QString& strPage);
    void SendPdf();
    void End(const char* strReason);
    bool TakeToken();

    std::unique_ptr<QWebSocket> m_pSocket;
    const CWebOptions& m_options;
    std::unique_ptr<CSessionProcess> m_pSession;
    QByteArray m_firstLine;
    QString m_strFolder, m_strCanonicalFolder;
    QTimer m_timerIdle;
    QTimer m_timerAnswer;
    int m_nPending = 0;
    double m_nTokens = 0;
    QElapsedTimer m_clockTokens;
    bool m_bEnded = false;
};
