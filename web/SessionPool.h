#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "web/SessionProcess.h"
#include "web/WebOptions.h"

// Sessions started ahead of the growers: each has its folder, its process and
// its first state line, and readies its PDF writer while it waits, so that a
// consultation opened now starts at once and prints its first programme as
// fast as its next. A session taken is replaced in the background, a few at a
// time, so that refilling never holds up the consultations that run.
//
// The pool holds no more than the room it is given (the server's limit less
// the consultations running), so that the processes of both together stay
// within the limit. A session that fails while it waits is dropped, and the
// pool then waits a little before it starts another: a tool or a knowledge
// base that cannot start costs a start a second, not a loop.
class CSessionPool : public QObject {
    Q_OBJECT
  public:
    // Sessions started at the same time while the pool fills.
    static constexpr int kMaxStarting = 2;
    // The pause after a session failed in the pool.
    static constexpr int kRetryMs = 1000;

    struct CReady {
        std::unique_ptr<CSessionProcess> pSession;
        QByteArray firstLine;
    };

    CSessionPool(const CWebOptions& options, const QString& strSessionTool,
                 QObject* pParent = nullptr);
    ~CSessionPool() override;

    // How many sessions the pool may hold now; more are ended, fewer refilled.
    void SetRoom(int nRoom);
    // The oldest session that is ready, or nothing when none is.
    std::optional<CReady> Take();
    // Sessions held, ready or starting.
    int Count() const { return static_cast<int>(m_listEntries.size()); }

  private:
    struct CEntry {
        std::unique_ptr<CSessionProcess> pSession;
        QByteArray firstLine;
        bool bReady = false;
    };

    void Refill();
    void ScheduleRefill(int nDelayMs);
    void OnLine(CSessionProcess* pSession, QByteArray line);
    void Drop(CSessionProcess* pSession);
    // The entry of this session, or the end.
    std::vector<CEntry>::iterator Find(const CSessionProcess* pSession);

    const CWebOptions& m_options;
    QString m_strSessionTool;
    int m_nRoom = 0;
    std::vector<CEntry> m_listEntries;  // oldest first
    QTimer m_timerRefill;
};
