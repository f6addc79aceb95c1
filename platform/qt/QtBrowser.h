#pragma once

#include <QTextBrowser>

// The browser control's widget: local HTML pages given as file paths with an
// optional anchor. Pages are decoded by their declared character set, so a
// manual saved as Windows-1256 reads as well as one in UTF-8.
class CQtBrowser : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;

    // Shows the file at strPath (UTF-8 path) scrolled to strAnchor, and at the
    // start of its lines: the right edge of a right-to-left page.
    void ShowPage(const QString& strPath, const QString& strAnchor);
    // Shows strHtml as the page at strPath, without reading that file.
    void ShowHtml(const QString& strPath, const QString& strHtml);
    // Shows no page.
    void ShowNothing();
    // Scrolls sideways to where the page's lines start.
    void ShowLineStart();
    // How much wider and taller the viewport would have to be to show the
    // page whole (none where it fits).
    QSize MissingSize();

    // The page given by ShowHtml while it is the one shown (empty otherwise), and
    // the address it stands for: setHtml leaves the widget's source empty.
    const QString& ShownHtml() const { return m_strShownHtml; }
    const QString& ShownHtmlAddress() const { return m_strShownHtmlAddress; }

    // Local files are read only when they are regular files (a FIFO would hold the
    // program), and only up to a page's or a picture's size.
    QVariant loadResource(int nType, const QUrl& url) override;

    // The text of an HTML file's bytes, by its meta charset (UTF-8 when none).
    static QString DecodeHtml(const QByteArray& bytes);

  protected:
    // Every page shown, by ShowPage or by a followed link, is mended once
    // loaded: physical alignments, and named anchors that split words.
    void doSetSource(const QUrl& url, QTextDocument::ResourceType nType) override;

  private:
    QString m_strShownHtml;
    QString m_strShownHtmlAddress;
};
