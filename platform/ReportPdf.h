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
