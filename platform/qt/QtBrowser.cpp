#include "platform/qt/QtBrowser.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "platform/qt/QtText.h"

namespace {

// A page's "text-align: left/right" is physical, as in every browser; Qt's rich text
// would mirror it in a right-to-left paragraph and put Arabic text on the wrong side.
void MakeAlignmentsAbsolute(QTextDocument& document) {
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
        if ((horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight) &&
            !(format.alignment() & Qt::AlignAbsolute)) {
            format.setAlignment(format.alignment() | Qt::AlignAbsolute);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
    }
}

}  // namespace

void CQtBrowser::ShowPage(const QString& strPath, const QString& strAnchor) {
    QUrl url = QUrl::fromLocalFile(strPath);
    if (!strAnchor.isEmpty()) {
        url.setFragment(strAnchor);
    }
    setSource(url);
    MakeAlignmentsAbsolute(*document());
    if (!strAnchor.isEmpty()) {
        scrollToAnchor(strAnchor);
    }
}

QVariant CQtBrowser::loadResource(int nType, const QUrl& url) {
    if (nType == QTextDocument::HtmlResource && url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return QVariant();
        }
        // A manual page is small; more than this is not a page for this control.
        constexpr qint64 kMaxPage = 16 * 1024 * 1024;
        if (file.size() > kMaxPage) {
            return QVariant();
        }
        return DecodeHtml(file.readAll());
    }
    return QTextBrowser::loadResource(nType, url);
}

QString CQtBrowser::DecodeHtml(const QByteArray& bytes) {
    static const QRegularExpression charset(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString head = QString::fromLatin1(bytes.left(2048));
    QRegularExpressionMatch match = charset.match(head);
    QString name = match.hasMatch() ? match.captured(1).toLower() : QString();
    if (name == "windows-1256" || name == "cp1256" || name == "x-cp1256") {
        return ToQString(bytes.toStdString());
    }
    if (name == "iso-8859-1" || name == "latin1") {
        return QString::fromLatin1(bytes);
    }
    return QString::fromUtf8(bytes);
}
