// CQtBackend's printing: the job's report through the desktop's print dialog.
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtText.h"
#include "platform/qt/ReportDocument.h"

EPrintResult CQtBackend::PrintDocument(const CPrintJob& job) {
    // Without an application object no print dialog can be shown.
    if (!qApp) {
        return EPrintResult::Failed;
    }
    auto pDocument = MakeReportDocument(job);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQString(job.strTitle));
    printer.setCreator(QStringLiteral("Fulbex"));
    // A4 with our margins unless the grower picks otherwise in the dialog.
    printer.setPageLayout(ReportPageLayout());
    QPrintDialog dialog(&printer);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(ToQString(job.strTitle));
    if (m_hookShown) {
        // exec() blocks, so the hook is queued to run inside the dialog's own event loop. With the
        // dialog as context the call is dropped if the dialog is gone, and the hook is tested
        // again because it may have been cleared meanwhile.
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            if (m_hookShown) {
                m_hookShown(nullptr, dialog);
            }
        });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return EPrintResult::Cancelled;
    }
    PaintReport(*pDocument, printer);
    // The printer's state is read after painting, so an error during output is reported as Failed.
    return printer.printerState() == QPrinter::Error ? EPrintResult::Failed : EPrintResult::Printed;
}
