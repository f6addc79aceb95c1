/*
 * Turns a print job into a right-to-left Qt text document and paints it onto a paged device, or
 * writes it out as an A4 PDF. WriteReportPdf builds the document, sets up a PDF writer and passes
 * both to PaintReport, which takes its page size from the writer, so the layout has to be set by
 * then. Text layout needs a QGuiApplication; WriteReportPdfHeadless makes sure of one first.
 */
#include "platform/qt/ReportDocument.h"

#include "platform/ReportPdf.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

#include "platform/ReportPdf.h"
#include "platform/Text.h"

namespace {

QString FromPlatform(const std::string& strCp1256) {
    return QString::fromStdString(PlatformToUtf8(strCp1256));
}

// A Naskh face reads best on paper; the sans faces stand in when it is missing.
QFont ReportFont() {
    QFont font;
    QStringList families;
    const QStringList available = QFontDatabase::families();
    // The order is the preference: installed faces enter the family list in this order, and with
    // none of them Qt's default family stays.
    for (const char* pszFamily : {"Noto Naskh Arabic", "Noto Sans Arabic", "DejaVu Sans"}) {
        if (available.contains(QString::fromLatin1(pszFamily))) {
            families << QString::fromLatin1(pszFamily);
        }
    }
    if (!families.isEmpty()) {
        font.setFamilies(families);
    }
    font.setPointSize(9);
    return font;
}

}  // namespace

QPageLayout ReportPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 10, 12, 10),
                       QPageLayout::Millimeter);
}

std::unique_ptr<QTextDocument> MakeReportDocument(const CPrintJob& job) {
    auto pDocument = std::make_unique<QTextDocument>();
    pDocument->setDefaultFont(ReportFont());
    QTextOption option = pDocument->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // Without AlignAbsolute Qt mirrors AlignRight in right-to-left text, and the lines would sit
    // on the left.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    pDocument->setDefaultTextOption(option);
    pDocument->setHtml(FromPlatform(job.strHtml));
    pDocument->setMetaInformation(QTextDocument::DocumentTitle, FromPlatform(job.strTitle));
    return pDocument;
}

void PaintReport(QTextDocument& document, QPagedPaintDevice& device) {
    // Paginated at the page's printable size in points: print() then keeps our
    // margins and adds no page numbers of its own.
    document.setDocumentMargin(0);
    // With ReportPageLayout this is 186 by 277 mm (210 - 2 x 12, 297 - 2 x 10), about 527 by 785
    // points.
    document.setPageSize(device.pageLayout().paintRect(QPageLayout::Point).size());
    document.print(&device);
}

bool WriteReportPdf(const CPrintJob& job, const std::string& strPath, std::string& strError) {
    const QString path = QString::fromStdString(strPath);
    {
        // QPdfWriter says nothing when its file cannot be made; ask first.
        QFile file(path);
        // Truncate empties an existing file here, which the size check at the end relies on.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            strError = "cannot write " + strPath + ": " + file.errorString().toStdString();
            return false;
        }
    }
    auto pDocument = MakeReportDocument(job);
    {
        // The block destroys the writer before the file's size is read.
        QPdfWriter writer(path);
        writer.setTitle(FromPlatform(job.strTitle));
        writer.setCreator(QStringLiteral("Fulbex"));
        writer.setResolution(300);
        writer.setPageLayout(ReportPageLayout());
        PaintReport(*pDocument, writer);
    }
    if (QFileInfo(path).size() == 0) {
        strError = "nothing was written to " + strPath;
        return false;
    }
    return true;
}

void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Must come before the constructor below, which reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Static because QGuiApplication keeps using argc and argv for as long as it lives.
    static int argc = 1;
    static char szName[] = "fulbex";
    static char* argv[] = {szName, nullptr};
    // Lives until the process ends: fonts and layout belong to it.
    static QGuiApplication* pApp = new QGuiApplication(argc, argv);
    (void)pApp;
}

bool WriteReportPdfHeadless(const CPrintJob& job, const std::string& strPath,
                            std::string& strError) {
    EnsureGuiApplication();
    return WriteReportPdf(job, strPath, strError);
}
