#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The command line of fulbex-web, and the limits it sets. Every limit has the
// value a grower's office needs; the tests shorten the idle time.
struct CWebOptions {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 nPort = 8080;
    QString strDataDir = ".";       // Fulbex.KB, Fulbex_WM.KB, image/, help/
    QString strOrigin;              // the page's public origin; empty: from the Host header
    QString strToday;               // D/M/YYYY for every consultation; empty: the real day
    QString strSessionTool;         // fulbex-kb; empty: beside this program
    QString strScratchDir;          // where the consultations' folders are made (ChooseScratchDir)
    int nMaxConsultations = 200;
    int nWarmSessions = 8;          // sessions kept started ahead of the growers
    int nIdleSeconds = 30 * 60;
    int nAnswerSeconds = 10;        // a consultation that takes longer to answer has hung
    int nCommandsPerSecond = 20;
    qint64 nMaxMessage = 64 * 1024; // bytes of one command from the browser

    // Reads argv (without the program's name); false with the reason.
    bool Parse(const QStringList& args, QString& strError);
    static const char* Usage();
    // Unless --scratch named one: the memory-backed /dev/shm where there is
    // one to write in, else the system's temporary folder. The consultations'
    // folders hold only what their sessions write and what goes to the
    // browser, and writing there costs no disk flush.
    void ChooseScratchDir();
};
