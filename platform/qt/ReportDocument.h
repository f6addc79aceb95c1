#pragma once

#include <memory>
#include <string>

#include "platform/PrintJob.h"

class QByteArray;
class QPageLayout;
class QPagedPaintDevice;
class QTextDocument;

// The print job's page laid out by Qt's text document: right to left, the
// Arabic shaped with the installed Arabic fonts, on A4 with margins. Needs
// only Qt GUI (no widgets), so that the headless tool can write PDFs too.

// A text document of the job's HTML (Windows-1256 turned into Unicode).
std::unique_ptr<QTextDocument> MakeReportDocument(const CPrintJob& job);

// A4 portrait with the report's margins.
QPageLayout ReportPageLayout();

// Lays the document out on the device's pages, as the device is set, and
// paints them. Reports nothing: a printer
// tells its own state afterwards.
void PaintReport(QTextDocument& document, QPagedPaintDevice& device);

// The job laid out as the bytes of a PDF, in memory; empty when nothing was made.
QByteArray LayOutReportPdf(const CPrintJob& job);

// Writes the job as a PDF file at strPath (UTF-8, the file system's bytes).
// False with the reason in strError when the file cannot be written. A
// QGuiApplication must exist (EnsureGuiApplication).
bool WriteReportPdf(const CPrintJob& job, const std::string& strPath, std::string& strError);

// For a program without a window of its own: makes the QGuiApplication that
// text layout needs, on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. Does nothing when one exists already.
void EnsureGuiApplication();
