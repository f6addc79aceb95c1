#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include "web/WebOptions.h"

// One `fulbex-kb session` in a folder of its own under the scratch folder: a
// copy of the knowledge base and its working memories, links to image/ and
// help/, and whatever the session writes (the picture page, the programme).
// The folder goes with the object; so does the process, killed if it runs.
//
// Its output comes as whole state lines (Line); Ended says once that the
// process is gone or its output is no state line any more (kEndFinished when
// it ended with nothing half-said, kEndFault otherwise).
class CSessionProcess : public QObject {
    Q_OBJECT
  public:
    // Longest state line taken from the session.
    static constexpr qsizetype kMaxStateLine = 8 * 1024 * 1024;

    CSessionProcess(const CWebOptions& options, const QString& strSessionTool,
                    QObject* pParent = nullptr);
    ~CSessionProcess() override;

    // Makes the folder and starts the process; false when the folder cannot
    // be made (nothing is started then).
    bool Start();
    void Write(const QByteArray& command) { m_process.write(command); }
    QString Folder() const { return m_dir.path(); }
    // Kills the process, if it runs, and says nothing more.
    void Stop();

  signals:
    void Line(QByteArray line);
    void Ended(const char* strReason);

  private:
    void OnOutput();
    void End(const char* strReason);

    const CWebOptions& m_options;
    QString m_strSessionTool;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_bufOutput;
    bool m_bEnded = false;
};
