#include "platform/qt/QtBrowser.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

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

// An empty named anchor (<a name="D1"></a>) gives its name to the next
// character only, so the first letter of a heading gets a format of its own;
// text is shaped one format run at a time, and that letter is drawn apart
// from the rest of its word ("ن ظام" for "نظام"). The names are spread over
// the block's whole text instead: the block is one run again and the anchor
// still leads to it. Links (with an address) keep their own formats.
void SpreadNamedAnchors(QTextDocument& document) {
    // The stretches are found first and changed after: a change of format
    // joins fragments, which a fragment iterator does not survive.
    struct CStretch {
        int nStart;
        int nEnd;
        QStringList names;
    };
    std::vector<CStretch> stretches;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QStringList names;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && format.anchorHref().isEmpty()) {
                for (const QString& name : format.anchorNames()) {
                    if (!names.contains(name)) {
                        names << name;
                    }
                }
            }
        }
        if (names.isEmpty()) {
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref().isEmpty()) {
                stretches.push_back(
                    {fragment.position(), fragment.position() + fragment.length(), names});
            }
        }
    }
    QTextCursor cursor(&document);
    for (const CStretch& stretch : stretches) {
        QTextCharFormat named;
        named.setAnchor(true);
        named.setAnchorNames(stretch.names);
        cursor.setPosition(stretch.nStart);
        cursor.setPosition(stretch.nEnd, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(named);
    }
}

}  // namespace

void CQtBrowser::ShowPage(const QString& strPath, const QString& strAnchor) {
    QUrl url = QUrl::fromLocalFile(strPath);
    if (!strAnchor.isEmpty()) {
        url.setFragment(strAnchor);
    }
    setSource(url);
    if (!strAnchor.isEmpty()) {
        scrollToAnchor(strAnchor);
    }
    ShowLineStart();
}

void CQtBrowser::ShowLineStart() {
    // A right-to-left scroll area counts its sideways value from the right
    // edge: the minimum shows the start of a right-to-left page, as it shows
    // the left edge of a left-to-right one.
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

QSize CQtBrowser::MissingSize() {
    const QSize view = viewport()->size();
    QTextDocument* pDocument = document();
    const int nWidth = static_cast<int>(std::ceil(pDocument->size().width()));
    const int nMoreWidth = std::max(0, nWidth - view.width());
    // The height the page takes once it is that wide.
    const qreal nOldTextWidth = pDocument->textWidth();
    pDocument->setTextWidth(view.width() + nMoreWidth);
    const int nHeight = static_cast<int>(std::ceil(pDocument->size().height()));
    pDocument->setTextWidth(nOldTextWidth);
    return QSize(nMoreWidth, std::max(0, nHeight - view.height()));
}

void CQtBrowser::ShowHtml(const QString& strPath, const QString& strHtml) {
    document()->setBaseUrl(QUrl::fromLocalFile(strPath));
    setHtml(strHtml);
    m_strShownHtml = strHtml;
    m_strShownHtmlAddress = strPath;
    MakeAlignmentsAbsolute(*document());
    SpreadNamedAnchors(*document());
    ShowLineStart();
}

void CQtBrowser::ShowNothing() {
    clear();
    m_strShownHtml.clear();
    m_strShownHtmlAddress.clear();
}

void CQtBrowser::doSetSource(const QUrl& url, QTextDocument::ResourceType nType) {
    m_strShownHtml.clear();
    m_strShownHtmlAddress.clear();
    QTextBrowser::doSetSource(url, nType);
    MakeAlignmentsAbsolute(*document());
    SpreadNamedAnchors(*document());
}

QVariant CQtBrowser::loadResource(int nType, const QUrl& url) {
    if (url.isLocalFile()) {
        // A page or a picture is small; more than this is not one for this control.
        constexpr qint64 kMaxFile = 64 * 1024 * 1024;
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile() || info.size() > kMaxFile) {
            return QVariant();
        }
        // Unbuffered and checked again once open: a name swapped for a FIFO after the
        // check above fails the size read instead of holding the program.
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.isSequential()) {
            return QVariant();
        }
        const QByteArray bytes = file.read(kMaxFile);
        if (nType == QTextDocument::HtmlResource) {
            return DecodeHtml(bytes);
        }
        return bytes;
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
