#pragma once

#include <string>

struct CPrintJob;

// The entry of the PDF module (fulbex-kb-pdf.so): WriteReportPdfHeadless
// (platform/ReportPdf.h) under a name the session finds with dlsym.
using ReportPdfEntry = bool (*)(const CPrintJob& job, const std::string& strPath,
                                std::string& strError);
// The second entry readies the writer (Qt, its fonts, the layout) without
// writing anything: WarmReportPdfHeadless.
using ReportPdfWarmEntry = void (*)();
inline constexpr const char* kReportPdfModule = "fulbex-kb-pdf.so";
inline constexpr const char* kReportPdfEntry = "fulbex_write_report_pdf";
inline constexpr const char* kReportPdfWarmEntry = "fulbex_warm_report_pdf";
