#include "web/SessionProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

#include "web/Consultation.h"

// A spawn on its worker thread. Its result is taken once, by the session on
// the event loop; a session deleted before the spawn is done abandons it, and
// the worker then undoes it itself (the application waits for its workers
// before it ends), so that no one waits on the event loop.
struct CSpawnJob {
    std::mutex mutex;
    bool bDone = false;
    bool bTaken = false;
    bool bAbandoned = false;
    CSpawned result;
};

namespace {

constexpr int kReapPollMs = 50;
// Loading the PDF writer takes a core for some 30 ms. Sessions started
// together would all load it together and take every core from the
// consultations that run: each is given its own moment, this long after the
// one before.
constexpr qint64 kPreloadSpacingMs = 8;
constexpr qint64 kMaxPreloadDelayMs = 60000;  // the session's own bound

// Milliseconds from now until the next free moment to load a PDF writer.
qint64 NextPreloadDelay() {
    static QElapsedTimer clock;
    static qint64 nLastSlot = 0;
    if (!clock.isValid()) {
        clock.start();
        nLastSlot = -kPreloadSpacingMs;
    }
    const qint64 nNow = clock.elapsed();
    nLastSlot = std::max(nNow, nLastSlot + kPreloadSpacingMs);
    return std::min(nLastSlot - nNow, kMaxPreloadDelayMs);
}

}  // namespace

CSessionProcess::CSessionProcess(const CWebOptions& options, const QString& strSessionTool,
                                 QObject* pParent)
    : QObject(pParent), m_options(options), m_strSessionTool(strSessionTool) {
    m_timerReap.setInterval(kReapPollMs);
    connect(&m_timerReap, &QTimer::timeout, this, &CSessionProcess::OnExit);
}

CSessionProcess::~CSessionProcess() {
    if (m_pJob) {
        std::lock_guard lock(m_pJob->mutex);
        if (!m_pJob->bDone) {
            m_pJob->bAbandoned = true;
        } else if (!m_pJob->bTaken) {
            m_spawned = std::move(m_pJob->result);
        }
        m_pJob->bTaken = true;
    }
    m_timerReap.stop();
    m_pOutNotifier.reset();
    m_pInNotifier.reset();
    m_pExitNotifier.reset();
    DiscardSpawned(m_spawned);
}

void CSessionProcess::Start() {
    // The PDF writer is made ready while the grower reads the first screens.
    CSpawnRequest request{m_options.strScratchDir, m_options.strDataDir, m_strSessionTool,
                          {"session", "--preload-pdf", QString::number(NextPreloadDelay())}};
    if (!m_options.strToday.isEmpty()) {
        request.args << "--today" << m_options.strToday;
    }
    m_pJob = std::make_shared<CSpawnJob>();
    // Taken here: while the application ends, instance() is null already but
    // the object takes events until the workers are done.
    QObject* pApp = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([job = m_pJob, request = std::move(request), pApp, this] {
        CSpawned result = SpawnSession(request);
        bool bAbandoned = false;
        {
            std::lock_guard lock(job->mutex);
            bAbandoned = job->bAbandoned;
            if (!bAbandoned) {
                job->result = std::move(result);
                job->bDone = true;
            }
        }
        if (bAbandoned) {
            DiscardSpawned(result);  // the session is gone
            return;
        }
        // The session is asked on the event loop, where it is deleted: a job
        // taken already belongs to a session that is gone.
        QMetaObject::invokeMethod(pApp, [job, this] {
            {
                std::lock_guard lock(job->mutex);
                if (job->bTaken) {
                    return;
                }
            }
            OnSpawned();
        }, Qt::QueuedConnection);
    });
}

void CSessionProcess::OnSpawned() {
    {
        std::lock_guard lock(m_pJob->mutex);
        m_pJob->bTaken = true;
        m_spawned = std::move(m_pJob->result);
    }
    if (m_bEnded) {
        Stop();  // stopped while it was being made
        return;
    }
    if (!m_spawned.bOk) {
        End(CConsultation::kEndFault);
        return;
    }
    m_pOutNotifier = std::make_unique<QSocketNotifier>(m_spawned.nOut, QSocketNotifier::Read);
    connect(m_pOutNotifier.get(), &QSocketNotifier::activated, this, &CSessionProcess::OnOutput);
    m_pInNotifier = std::make_unique<QSocketNotifier>(m_spawned.nIn, QSocketNotifier::Write);
    m_pInNotifier->setEnabled(false);
    connect(m_pInNotifier.get(), &QSocketNotifier::activated, this, &CSessionProcess::OnInput);
    if (m_spawned.nPidFd >= 0) {
        m_pExitNotifier = std::make_unique<QSocketNotifier>(m_spawned.nPidFd, QSocketNotifier::Read);
        connect(m_pExitNotifier.get(), &QSocketNotifier::activated, this, &CSessionProcess::OnExit);
    } else {
        m_timerReap.start();
    }
    OnInput();
}

void CSessionProcess::Write(const QByteArray& command) {
    if (m_bEnded) {
        return;
    }
    m_bufInput += command;
    if (m_bufInput.size() > kMaxUnwritten) {
        End(CConsultation::kEndFault);
        return;
    }
    OnInput();
}

void CSessionProcess::OnInput() {
    if (m_spawned.nIn < 0) {
        return;  // kept until the process runs
    }
    while (!m_bufInput.isEmpty()) {
        const ssize_t n = ::write(m_spawned.nIn, m_bufInput.constData(),
                                  static_cast<size_t>(m_bufInput.size()));
        if (n > 0) {
            m_bufInput.remove(0, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Full (the session is busy) or closed (it is ending: its end says why).
            break;
        }
    }
    m_pInNotifier->setEnabled(!m_bufInput.isEmpty() && !m_bEnded);
}

void CSessionProcess::OnOutput() {
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_spawned.nOut, buf, sizeof buf);
        if (n > 0) {
            m_bufOutput.append(buf, n);
            if (m_bufOutput.size() > kMaxStateLine + static_cast<qsizetype>(sizeof buf)) {
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            // Its end follows; the notifier would only say so again and again.
            m_pOutNotifier->setEnabled(false);
        }
        break;
    }
    qsizetype nEnd = 0;
    while (!m_bEnded && (nEnd = m_bufOutput.indexOf('\n')) >= 0) {
        QByteArray line = m_bufOutput.left(nEnd);
        m_bufOutput.remove(0, nEnd + 1);
        emit Line(std::move(line));
    }
    if (!m_bEnded && m_bufOutput.size() > kMaxStateLine) {
        End(CConsultation::kEndFault);
    }
}

void CSessionProcess::OnExit() {
    int nStatus = 0;
    pid_t nDone = 0;
    do {
        nDone = ::waitpid(m_spawned.nPid, &nStatus, WNOHANG);
    } while (nDone < 0 && errno == EINTR);
    if (nDone == 0) {
        return;  // still running
    }
    m_spawned.nPid = -1;
    // What it wrote before it ended is still in the pipe.
    if (m_pOutNotifier->isEnabled()) {
        OnOutput();
    }
    // A session that failed says so by its status, even when it said nothing.
    const bool bClean = nDone > 0 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 &&
                        m_bufOutput.isEmpty();
    End(bClean ? CConsultation::kEndFinished : CConsultation::kEndFault);
}

void CSessionProcess::Stop() {
    m_bEnded = true;
    m_timerReap.stop();
    for (auto* pNotifier : {m_pOutNotifier.get(), m_pInNotifier.get(), m_pExitNotifier.get()}) {
        if (pNotifier != nullptr) {
            pNotifier->setEnabled(false);
        }
    }
    if (m_spawned.nPid > 0) {
        ::kill(m_spawned.nPid, SIGKILL);
    }
}

void CSessionProcess::End(const char* strReason) {
    if (m_bEnded) {
        return;
    }
    Stop();
    emit Ended(strReason);
}
