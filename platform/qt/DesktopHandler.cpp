/*
 * Starts the desktop's program for a file, going by the file's name. OpenByName gets the type from
 * Qt's MIME database, the default menu entry from xdg-mime and the entry's command from ExecOf,
 * and CommandFor puts the file into that command. A step that fails gives an empty value, which
 * ends the chain with false. The command stays a list of words throughout, so no shell ever parses
 * the path.
 */
#include "platform/qt/DesktopHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace DesktopHandler {

namespace {

// The Exec value of a menu entry's [Desktop Entry] group; empty when none.
QString ExecOf(const QString& strEntryFile) {
    QFile file(strEntryFile);
    // The kind of file is checked before opening, since opening a FIFO could block.
    if (!QFileInfo(strEntryFile).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream in(&file);
    bool bInGroup = false;
    for (int nLines = 0; !in.atEnd() && nLines < 10000; ++nLines) {
        const QString strLine = in.readLine().trimmed();
        if (strLine.startsWith('[')) {
            // Another group's header clears the flag, so an Exec line under "[Desktop Action new]"
            // is not taken for the main one.
            bInGroup = strLine == QLatin1String("[Desktop Entry]");
        } else if (bInGroup && strLine.startsWith(QLatin1String("Exec="))) {
            return strLine.mid(5);
        }
    }
    return {};
}

// The desktop's default menu entry for a type, as xdg-mime knows it.
QString DefaultEntryFor(const QString& strType) {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             strType});
    // The wait also fails when xdg-mime cannot be started. The caller is held for at most 5
    // seconds here, and kill ends a query that is still running.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        query.kill();
        return {};
    }
    const QString strId = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // The id must be a bare file name; one with a '/' could lead out of the applications
    // directories.
    if (strId.isEmpty() || strId.contains('/')) {
        return {};
    }
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, strId);
}

}  // namespace

QStringList CommandFor(const QString& strExec, const QString& strPath) {
    QStringList listWords = QProcess::splitCommand(strExec);
    QStringList listCommand;
    bool bFileGiven = false;
    for (const QString& strWord : listWords) {
        if (strWord == QLatin1String("%f") || strWord == QLatin1String("%F")) {
            // The path goes in after the splitting, so "viewer %f" with "/a b.pdf" gives two
            // words, spaces and all.
            listCommand << strPath;
            bFileGiven = true;
            continue;
        }
        if (strWord == QLatin1String("%u") || strWord == QLatin1String("%U")) {
            listCommand << QUrl::fromLocalFile(strPath).toString();
            bFileGiven = true;
            continue;
        }
        if (strWord == QLatin1String("%i") || strWord == QLatin1String("%c") ||
            strWord == QLatin1String("%k")) {
            continue;
        }
        QString strOut;
        for (int n = 0; n < strWord.size(); ++n) {
            // "100%%" becomes "100%" and "a%cb" becomes "ab"; a lone '%' at the end of a word is
            // kept.
            if (strWord[n] == '%' && n + 1 < strWord.size()) {
                if (strWord[n + 1] == '%') {
                    strOut += '%';
                }
                ++n;  // other field codes inside a word are dropped
                continue;
            }
            strOut += strWord[n];
        }
        listCommand << strOut;
    }
    if (!listCommand.isEmpty() && !bFileGiven) {
        listCommand << strPath;
    }
    return listCommand;
}

bool OpenByName(const QString& strPath) {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(strPath, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) {
        return false;  // the name says nothing about what opens it
    }
    const QString strEntry = DefaultEntryFor(type.name());
    if (strEntry.isEmpty()) {
        return false;
    }
    const QStringList listCommand = CommandFor(ExecOf(strEntry), strPath);
    if (listCommand.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(listCommand.front(), listCommand.mid(1),
                                   QFileInfo(strPath).absolutePath());
}

}  // namespace DesktopHandler
