#include "web/SessionPool.h"

#include <algorithm>

CSessionPool::CSessionPool(const CWebOptions& options, const QString& strSessionTool,
                           QObject* pParent)
    : QObject(pParent), m_options(options), m_strSessionTool(strSessionTool) {
    m_timerRefill.setSingleShot(true);
    connect(&m_timerRefill, &QTimer::timeout, this, &CSessionPool::Refill);
}

CSessionPool::~CSessionPool() {
    for (CEntry& entry : m_listEntries) {
        entry.pSession->disconnect(this);
    }
}

void CSessionPool::SetRoom(int nRoom) {
    m_nRoom = std::clamp(nRoom, 0, m_options.nWarmSessions);
    // The newest go first: they are the least likely to be ready.
    while (Count() > m_nRoom) {
        m_listEntries.back().pSession->disconnect(this);
        m_listEntries.pop_back();
    }
    ScheduleRefill(0);
}

std::optional<CSessionPool::CReady> CSessionPool::Take() {
    const auto it = std::find_if(m_listEntries.begin(), m_listEntries.end(),
                                 [](const CEntry& entry) { return entry.bReady; });
    if (it == m_listEntries.end()) {
        return std::nullopt;
    }
    CReady ready{std::move(it->pSession), std::move(it->firstLine)};
    m_listEntries.erase(it);
    ready.pSession->disconnect(this);
    ready.pSession->setParent(nullptr);
    ScheduleRefill(0);
    return ready;
}

void CSessionPool::ScheduleRefill(int nDelayMs) {
    // A pause after a failure is not cut short by a later call.
    if (!m_timerRefill.isActive() || nDelayMs > 0) {
        m_timerRefill.start(nDelayMs);
    }
}

void CSessionPool::Refill() {
    const auto nStarting = std::count_if(m_listEntries.begin(), m_listEntries.end(),
                                         [](const CEntry& entry) { return !entry.bReady; });
    // One start per turn of the event loop, so that a consultation's command
    // is never queued behind a whole refill.
    if (Count() >= m_nRoom || nStarting >= kMaxStarting) {
        return;
    }
    auto pSession = std::make_unique<CSessionProcess>(m_options, m_strSessionTool, this);
    CSessionProcess* p = pSession.get();
    connect(p, &CSessionProcess::Line, this,
            [this, p](QByteArray line) { OnLine(p, std::move(line)); });
    connect(p, &CSessionProcess::Ended, this, [this, p] {
        Drop(p);
        ScheduleRefill(kRetryMs);
    });
    // A session that does not show its first screen in time has hung.
    QTimer::singleShot(m_options.nAnswerSeconds * 1000, p, [this, p] {
        const auto it = Find(p);
        if (it != m_listEntries.end() && !it->bReady) {
            Drop(p);
            ScheduleRefill(kRetryMs);
        }
    });
    pSession->Start();
    m_listEntries.push_back(CEntry{std::move(pSession), {}, false});
    ScheduleRefill(0);
}

void CSessionPool::OnLine(CSessionProcess* pSession, QByteArray line) {
    const auto it = Find(pSession);
    if (it == m_listEntries.end()) {
        return;
    }
    // A session speaks once before its first command; more, or a first screen
    // that is already the end, is no session to hand to a grower.
    if (it->bReady || line.startsWith("{\"dialog\":null")) {
        Drop(pSession);
        ScheduleRefill(kRetryMs);
        return;
    }
    it->firstLine = std::move(line);
    it->bReady = true;
    ScheduleRefill(0);
}

std::vector<CSessionPool::CEntry>::iterator CSessionPool::Find(const CSessionProcess* pSession) {
    return std::find_if(
        m_listEntries.begin(), m_listEntries.end(),
        [pSession](const CEntry& entry) { return entry.pSession.get() == pSession; });
}

void CSessionPool::Drop(CSessionProcess* pSession) {
    const auto it = Find(pSession);
    if (it == m_listEntries.end()) {
        return;
    }
    it->pSession->disconnect(this);
    // Not deleted here: this may run inside the session's own signal.
    it->pSession.release()->deleteLater();
    m_listEntries.erase(it);
}
