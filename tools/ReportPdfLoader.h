#pragma once

#include <string>

struct CPrintJob;

// The session's PDF writer without Qt in the tool: the PDF module
// (ReportPdfModule.h) is loaded on the first PDF asked for, from beside the
// program (the build tree) or from ../lib/fulbex (an installation). False with
// the reason in strError when the module cannot be loaded or the file cannot
// be written.
bool WriteReportPdfFromModule(const CPrintJob& job, const std::string& strPath,
                              std::string& strError);

// Loads the module and readies its writer ahead of the first PDF, so that the
// first costs no more than the next. Quietly does nothing when the module
// cannot be loaded: the PDF asked for later says why.
void PreloadReportPdfModule();
