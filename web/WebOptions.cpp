/*
 * Fills CWebOptions from pairs of option and value; an option not given keeps its default. Numbers
 * and the listen address are range-checked as they are read, so the server can use them as they
 * are. ChooseScratchDir must run after Parse, since it fills the folder only when no option did.
 */
#include "web/WebOptions.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {

// Both bounds are included. Empty, non-numeric or overflowing text fails, and nValue is then left
// as it was.
bool ParseNumber(const QString& str, int nMin, int nMax, int& nValue) {
    bool bOk = false;
    const int v = str.toInt(&bOk);
    if (!bOk || v < nMin || v > nMax) {
        return false;
    }
    nValue = v;
    return true;
}

// ADDR:PORT, with [ADDR]:PORT for IPv6.
bool ParseListen(const QString& str, QHostAddress& address, quint16& nPort) {
    // The last colon splits off the port, since an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]" and "8080". A missing address, as in ":8080", is refused.
    const qsizetype nColon = str.lastIndexOf(':');
    if (nColon <= 0) {
        return false;
    }
    QString strHost = str.left(nColon);
    if (strHost.startsWith('[') && strHost.endsWith(']')) {
        strHost = strHost.mid(1, strHost.size() - 2);
    }
    int n = 0;
    // setAddress takes numeric addresses and looks up no host names. Port 0 is allowed: the system
    // then picks a free one, and main prints the port really in use.
    if (!address.setAddress(strHost) || !ParseNumber(str.mid(nColon + 1), 0, 65535, n)) {
        return false;
    }
    nPort = static_cast<quint16>(n);
    return true;
}

}  // namespace

const char* CWebOptions::Usage() {
    return "usage: fulbex-web [--listen ADDR:PORT] [--data DIR] [--origin URL]\n"
           "                  [--max-consultations N] [--idle-timeout SECONDS]\n"
           "                  [--commands-per-second N] [--warm-sessions N]\n"
           "                  [--scratch DIR] [--today D/M/YYYY]\n";
}

bool CWebOptions::Parse(const QStringList& args, QString& strError) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& strName = args[i];
        if (i + 1 >= args.size()) {
            strError = strName + " wants a value";
            return false;
        }
        // Steps past the value, so the loop's own increment lands on the next option. A repeated
        // option overwrites the earlier value.
        const QString strValue = args[++i];
        int n = 0;
        if (strName == "--listen") {
            if (!ParseListen(strValue, address, nPort)) {
                strError = "--listen wants ADDR:PORT, not " + strValue;
                return false;
            }
        } else if (strName == "--data") {
            strDataDir = strValue;
        } else if (strName == "--origin") {
            strOrigin = strValue;
        } else if (strName == "--today") {
            strToday = strValue;
        } else if (strName == "--scratch") {
            strScratchDir = strValue;
        } else if (strName == "--session-tool") {
            strSessionTool = strValue;
        } else if (strName == "--max-consultations" && ParseNumber(strValue, 1, 100000, n)) {
            nMaxConsultations = n;
        } else if (strName == "--warm-sessions" && ParseNumber(strValue, 0, 1000, n)) {
            nWarmSessions = n;
        } else if (strName == "--idle-timeout" && ParseNumber(strValue, 1, 7 * 24 * 3600, n)) {
            nIdleSeconds = n;
        } else if (strName == "--commands-per-second" && ParseNumber(strValue, 1, 10000, n)) {
            nCommandsPerSecond = n;
        } else {
            // A known numeric option whose value is out of range also ends here, because its
            // condition includes the parse: "--idle-timeout 0" fails the minimum of 1.
            strError = "unknown option or bad value: " + strName + " " + strValue;
            return false;
        }
    }
    return true;
}

void CWebOptions::ChooseScratchDir() {
    if (!strScratchDir.isEmpty()) {
        return;
    }
    const QFileInfo shm("/dev/shm");
    strScratchDir = shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
}
