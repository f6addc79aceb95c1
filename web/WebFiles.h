#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <optional>

// What the server may send by HTTP, and nothing else: the page with its
// scripts and styles (built into the program), the dialog templates and
// their pictures (as the program embeds them), the pictures of DIR/image and the manual under
// DIR/help. A name is served only when it is found by listing its folder, so
// no name, however encoded, reaches outside those folders.
class CWebFiles {
  public:
    enum class EKind { Page, Template, Picture, Help };
    struct CFile {
        QByteArray data;
        QByteArray mimeType;
        EKind nKind;
    };

    // Files bigger than this are not served (a picture or a manual page).
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    explicit CWebFiles(const QString& strDataDir) : m_dirData(strDataDir) {}

    // The file for a decoded URL path: "/", "/app/main.js", "/dialogs/149" (the
    // template of dialog 149), "/pictures/X.jpg", "/image/Rust 2.GIF", "/help/...".
    std::optional<CFile> Find(const QString& strPath) const;

  private:
    std::optional<CFile> FindPage(const QString& strName) const;
    std::optional<CFile> FindTemplate(const QString& strId) const;
    std::optional<CFile> FindEmbedded(const char* strFolder, const QString& strName) const;
    std::optional<CFile> FindInFolder(const QString& strFolder, const QString& strRest,
                                      EKind nKind) const;

    QDir m_dirData;
};

// The media type for a file name's extension (application/octet-stream when unknown).
QByteArray MimeTypeOf(const QString& strName);
