// The print module (fulbex-print.so): the job's report through the desktop's
// print dialog, with Qt Print Support, which nothing else of the program loads.
#include "platform/qt/QtPrintModule.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

#include <type_traits>

#include "platform/Text.h"
#include "platform/qt/ReportDocument.h"

extern "C" __attribute__((visibility("default"))) EPrintResult fulbex_print_document(
    const CPrintJob& job, const std::function<void(QWidget&)>& onShown) {
    auto pDocument = MakeReportDocument(job);
    const QString strTitle = QString::fromStdString(PlatformToUtf8(job.strTitle));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(strTitle);
    printer.setCreator(QStringLiteral("Fulbex"));
    // A4 with our margins unless the grower picks otherwise in the dialog.
    printer.setPageLayout(ReportPageLayout());
    QPrintDialog dialog(&printer);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(strTitle);
    if (onShown) {
        QTimer::singleShot(0, &dialog, [&onShown, &dialog] { onShown(dialog); });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return EPrintResult::Cancelled;
    }
    PaintReport(*pDocument, printer);
    return printer.printerState() == QPrinter::Error ? EPrintResult::Failed : EPrintResult::Printed;
}

// The exported name and the program's type of it must stay one.
static_assert(std::is_same_v<decltype(&fulbex_print_document), PrintModuleEntry>);
