#include "web/SessionProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "web/Consultation.h"

CSessionProcess::CSessionProcess(const CWebOptions& options, const QString& strSessionTool,
                                 QObject* pParent)
    : QObject(pParent),
      m_options(options),
      m_strSessionTool(strSessionTool),
      m_dir(QDir(options.strScratchDir).filePath("fulbex-web-XXXXXX")) {
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CSessionProcess::OnOutput);
    connect(&m_process, &QProcess::finished, this, [this] {
        OnOutput();
        End(m_bufOutput.isEmpty() ? CConsultation::kEndFinished : CConsultation::kEndFault);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError nError) {
        if (nError == QProcess::FailedToStart || nError == QProcess::Crashed) {
            End(CConsultation::kEndFault);
        }
    });
}

CSessionProcess::~CSessionProcess() {
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool CSessionProcess::Start() {
    // The session reads and never writes its knowledge base, but it gets copies
    // all the same: the data files are nobody's to change from a browser.
    const QDir data(m_options.strDataDir);
    bool bReady = m_dir.isValid();
    for (const char* strName : {"Fulbex.KB", "Fulbex_WM.KB"}) {
        bReady = bReady && QFile::copy(data.filePath(strName), m_dir.filePath(strName));
    }
    if (!bReady) {
        return false;
    }
    for (const char* strName : {"image", "help"}) {
        QFile::link(QFileInfo(data.filePath(strName)).absoluteFilePath(), m_dir.filePath(strName));
    }
    // The PDF writer is made ready while the grower reads the first screen.
    QStringList args{"session", "--preload-pdf"};
    if (!m_options.strToday.isEmpty()) {
        args << "--today" << m_options.strToday;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_dir.path());
    m_process.start(m_strSessionTool, args);
    return true;
}

void CSessionProcess::OnOutput() {
    m_bufOutput += m_process.readAllStandardOutput();
    qsizetype nEnd = 0;
    while (!m_bEnded && (nEnd = m_bufOutput.indexOf('\n')) >= 0) {
        QByteArray line = m_bufOutput.left(nEnd);
        m_bufOutput.remove(0, nEnd + 1);
        emit Line(std::move(line));
    }
    if (m_bufOutput.size() > kMaxStateLine) {
        End(CConsultation::kEndFault);
    }
}

void CSessionProcess::Stop() {
    m_bEnded = true;
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
    }
}

void CSessionProcess::End(const char* strReason) {
    if (m_bEnded) {
        return;
    }
    Stop();
    emit Ended(strReason);
}
