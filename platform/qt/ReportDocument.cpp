#include "platform/qt/ReportDocument.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

#include "kb/OutputFile.h"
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

// A page like the programme, in both of its faces, with the letters, digits
// and signs it is written in: laid out once, it leaves the fonts, their
// shaping and the PDF writer ready.
CPrintJob WarmingJob() {
    CPrintJob job;
    job.strTitle = "Fulbex";
    job.strHtml = PlatformLiteral(
        "<p><font size=\"4\"><b>ابتثجحخدذرزسشصضطظعغفقكلمنهويىءآأؤإئةـ</b></font></p>"
        "<table dir=\"rtl\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">"
        "<tr><td><b>ابتثجحخدذرزسشصضطظعغفقكلمنهويىءآأؤإئة</b></td>"
        "<td>ابتثجحخدذرزسشصضطظعغفقكلمنهويىءآأؤإئة، ؛ ؟</td></tr>"
        "<tr><td>0123456789 % / - : . , ( ) WP WG EC SC</td>"
        "<td>ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz</td></tr></table>");
    return job;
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

QByteArray LayOutReportPdf(const CPrintJob& job) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto pDocument = MakeReportDocument(job);
    QPdfWriter writer(&buffer);
    writer.setTitle(FromPlatform(job.strTitle));
    writer.setCreator(QStringLiteral("Fulbex"));
    writer.setResolution(300);
    writer.setPageLayout(ReportPageLayout());
    PaintReport(*pDocument, writer);
    return bytes;
}

bool WriteReportPdf(const CPrintJob& job, const std::string& strPath, std::string& strError) {
    // Checked before the layout: a target that will be refused costs nothing.
    COutputFile output(strPath, {});
    if (output.IsRefused()) {
        strError = "cannot write " + strPath + ": it " + output.GetError();
        return false;
    }
    const QByteArray bytes = LayOutReportPdf(job);
    if (bytes.isEmpty()) {
        strError = "nothing was made to write to " + strPath;
        return false;
    }
    if (!output.WriteWhole(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        strError = "cannot write " + strPath + ": " + output.GetError();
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

void WarmReportPdfHeadless() {
    EnsureGuiApplication();
    LayOutReportPdf(WarmingJob());
}
