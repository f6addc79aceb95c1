/*
 * Turns a decoded URL path into the bytes, media type and kind of one file, or nullopt. Find picks
 * the source from the path's prefix and hands the rest to one lookup: compiled-in resources, the
 * embedded files, or a walk of the disk under m_dirData. The lookups keep no file contents between
 * calls, so a file changed on disk is served changed. CWebServer turns nullopt into its 404 and
 * picks the security policy by the kind.
 */
#include "web/WebFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "res/EmbeddedFiles.h"

namespace {

// A plain name of a folder's entry: not empty, no separator, not "." or "..".
bool IsPlainName(const QString& strName) {
    return !strName.isEmpty() && strName != "." && strName != ".." && !strName.contains('/') &&
           !strName.contains('\\') && !strName.contains(QChar(0));
}

// The size is tested before reading, so an oversized file is never loaded; one of exactly
// kMaxFileSize passes. Takes ":/" resource paths as well as disk paths, since QFile opens both.
std::optional<QByteArray> ReadSmallFile(const QString& strPath) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > CWebFiles::kMaxFileSize) {
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace

// The last suffix decides, in lower case: "Rust 2.GIF" gives "gif", so image/gif. The server sends
// nosniff, so a browser refuses a script or style sheet sent with the fallback type: a new kind of
// page file needs its entry here.
QByteArray MimeTypeOf(const QString& strName) {
    const QString strExt = QFileInfo(strName).suffix().toLower();
    static const std::pair<const char*, const char*> kTypes[] = {
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
        {"dlg", "text/plain; charset=utf-8"}, {"gif", "image/gif"}, {"png", "image/png"},
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"svg", "image/svg+xml"},
        {"bmp", "image/bmp"}, {"ico", "image/x-icon"},
    };
    for (const auto& [ext, type] : kTypes) {
        if (strExt == QLatin1String(ext)) {
            return type;
        }
    }
    return "application/octet-stream";
}

std::optional<CWebFiles::CFile> CWebFiles::Find(const QString& strPath) const {
    if (strPath == "/" || strPath == "/index.html") {
        return FindPage("index.html");
    }
    // Writes strRest only on a match: "/help/a/b.htm" leaves "a/b.htm". The prefixes end in a
    // slash, so "/helpers" matches none of them.
    const auto under = [&](const char* strPrefix, QString& strRest) {
        if (!strPath.startsWith(QLatin1String(strPrefix))) {
            return false;
        }
        strRest = strPath.mid(static_cast<qsizetype>(qstrlen(strPrefix)));
        return true;
    };
    QString strRest;
    if (under("/app/", strRest)) {
        return IsPlainName(strRest) ? FindPage(strRest) : std::nullopt;
    }
    if (under("/dialogs/", strRest)) {
        return FindTemplate(strRest);
    }
    if (under("/pictures/", strRest)) {
        return IsPlainName(strRest) ? FindEmbedded("pictures/", strRest) : std::nullopt;
    }
    if (under("/image/", strRest)) {
        return IsPlainName(strRest) ? FindInFolder("image", strRest, EKind::Picture)
                                    : std::nullopt;
    }
    if (under("/help/", strRest)) {
        return FindInFolder("help", strRest, EKind::Help);
    }
    return std::nullopt;
}

std::optional<CWebFiles::CFile> CWebFiles::FindPage(const QString& strName) const {
    // The page's own files are compiled in (web/page); only those names exist.
    auto data = ReadSmallFile(":/page/" + strName);
    if (!data) {
        return std::nullopt;
    }
    return CFile{std::move(*data), MimeTypeOf(strName), EKind::Page};
}

std::optional<CWebFiles::CFile> CWebFiles::FindTemplate(const QString& strId) const {
    // "/dialogs/149": the template that declares "dialog 149".
    static const QRegularExpression digits("^[0-9]{1,6}$");
    if (!digits.match(strId).hasMatch()) {
        return std::nullopt;
    }
    // The newlines on both sides make the whole line match, so "14" does not find "dialog 149".
    const std::string strLine = "\ndialog " + strId.toStdString() + "\n";
    for (const auto& file : GetEmbeddedFiles()) {
        const auto data = file.Data();
        // The newline put before the data lets a declaration on the very first line match too. The
        // first template that matches wins.
        if (file.Name().starts_with("dialogs/") &&
            ("\n" + std::string(data)).find(strLine) != std::string::npos) {
            return CFile{QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                         "text/plain; charset=utf-8", EKind::Template};
        }
    }
    return std::nullopt;
}

// The name must match exactly, letter case included. The kind is Page, so these pictures go out
// under the page's policy.
std::optional<CWebFiles::CFile> CWebFiles::FindEmbedded(const char* strFolder,
                                                        const QString& strName) const {
    const std::string strWanted = strFolder + strName.toStdString();
    for (const auto& file : GetEmbeddedFiles()) {
        if (file.Name() == strWanted) {
            const auto data = file.Data();
            return CFile{QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                         MimeTypeOf(strName), EKind::Page};
        }
    }
    return std::nullopt;
}

std::optional<CWebFiles::CFile> CWebFiles::FindInFolder(const QString& strFolder,
                                                        const QString& strRest,
                                                        EKind nKind) const {
    // Each step must be an entry its folder lists; a symbolic link is followed
    // only when it stays inside the folder.
    QDir dir(m_dirData.filePath(strFolder));
    // Resolved first, so that the data folder may itself be reached through a link; a missing
    // folder gives an empty path.
    const QString strRoot = QFileInfo(dir.path()).canonicalFilePath();
    if (strRoot.isEmpty()) {
        return std::nullopt;
    }
    const QStringList parts = strRest.split('/');
    // Bounds the folder listings one request can cause: "a/b/c/d.htm" has four parts and passes, a
    // fifth is refused.
    if (parts.size() > 4) {
        return std::nullopt;
    }
    QString strPath = strRoot;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool bLast = i + 1 == parts.size();
        if (!IsPlainName(parts[i])) {
            return std::nullopt;
        }
        const QDir here(strPath);
        // Every step but the last must be a folder, the last a file. Hidden entries are not listed
        // without QDir::Hidden, so they are not found.
        const auto filter = (bLast ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot;
        if (!here.entryList(filter).contains(parts[i])) {
            return std::nullopt;
        }
        strPath = here.filePath(parts[i]);
    }
    // A step may have been a link, so the resolved target is compared with the resolved root. The
    // added slash keeps "/data/help2" from counting as inside "/data/help".
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    if (!strCanonical.startsWith(strRoot + '/')) {
        return std::nullopt;
    }
    auto data = ReadSmallFile(strCanonical);
    if (!data) {
        return std::nullopt;
    }
    return CFile{std::move(*data), MimeTypeOf(parts.last()), nKind};
}
