#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>

#include "web/SessionSpawn.h"
#include "web/WebOptions.h"

class QSocketNotifier;
struct CSpawnJob;

// One `fulbex-kb session` in a folder of its own under the scratch folder: a
// copy of the knowledge base and its working memories, links to image/ and
// help/, and whatever the session writes (the picture page, the programme).
// The folder goes with the object; so does the process, killed if it runs.
//
// Its output comes as whole state lines (Line); Ended says once that the
// process is gone or its output is no state line any more (kEndFinished when
// it ended with nothing half-said, kEndFault otherwise).
//
// The folder is made and the process spawned on a worker thread: two hundred
// consultations opened at once would otherwise wait for each other's copies
// and process starts on the event loop. Until it runs, commands are kept.
// Its pipes and its end are watched on the event loop (pidfd), without
// blocking it.
class CSessionProcess : public QObject {
    Q_OBJECT
  public:
    // Longest state line taken from the session.
    static constexpr qsizetype kMaxStateLine = 8 * 1024 * 1024;
    // Commands written and not yet taken by the session; more is a session
    // that has stopped reading.
    static constexpr qsizetype kMaxUnwritten = 1024 * 1024;

    CSessionProcess(const CWebOptions& options, const QString& strSessionTool,
                    QObject* pParent = nullptr);
    ~CSessionProcess() override;

    // Starts making the folder and the process; a failure comes as Ended.
    void Start();
    void Write(const QByteArray& command);
    // The folder, once the process runs (empty before).
    QString Folder() const { return m_spawned.strFolder; }
    // Kills the process, if it runs, and says nothing more.
    void Stop();

  signals:
    void Line(QByteArray line);
    void Ended(const char* strReason);

  private:
    void OnSpawned();
    void OnOutput();
    void OnInput();
    void OnExit();
    void End(const char* strReason);

    const CWebOptions& m_options;
    QString m_strSessionTool;
    std::shared_ptr<CSpawnJob> m_pJob;
    CSpawned m_spawned;
    std::unique_ptr<QSocketNotifier> m_pOutNotifier, m_pInNotifier, m_pExitNotifier;
    QTimer m_timerReap;  // where there is no pidfd: asks after the process now and then
    QByteArray m_bufOutput, m_bufInput;
    bool m_bEnded = false;
};
