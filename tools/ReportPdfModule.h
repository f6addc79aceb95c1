#pragma once

#include <string>

struct CPrintJob;

// The entry of the PDF module (fulbex-kb-pdf.so): WriteReportPdfHeadless
// (platform/ReportPdf.h) under a name the session finds with dlsym.
using ReportPdfEntry = bool (*)(const CPrintJob& job, const std::string& strPath,
                                std::string& strError);
inline constexpr const char* kReportPdfModule = "fulbex-kb-pdf.so";
inline constexpr const char* kReportPdfEntry = "fulbex_write_report_pdf";
