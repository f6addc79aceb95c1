#pragma once

#include <string>

#include "platform/PrintJob.h"

// Writes a print job as a PDF file at strPath (UTF-8, the file system's bytes),
// laid out exactly as the printer gets it. For a program with no window of its
// own (the headless session): the text layout this needs is made on first use,
// offscreen. False with the reason in strError when the file cannot be written.
// Implemented by the report library (fulbex_platform_report).
bool WriteReportPdfHeadless(const CPrintJob& job, const std::string& strPath,
                            std::string& strError);

// Makes that text layout ahead of need: the offscreen application, the
// report's fonts and the PDF writer, readied by laying out a sample page in
// memory. A session calls it while it waits for its driver, so that its
// first PDF costs what the next ones do.
void WarmReportPdfHeadless();
