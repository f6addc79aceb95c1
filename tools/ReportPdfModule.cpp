// The PDF module: the report library's writer, and through it Qt GUI, in a
// shared object of its own that only the session loads.
#include "ReportPdfModule.h"

#include <type_traits>

#include "platform/ReportPdf.h"

extern "C" __attribute__((visibility("default"))) bool fulbex_write_report_pdf(
    const CPrintJob& job, const std::string& strPath, std::string& strError) {
    return WriteReportPdfHeadless(job, strPath, strError);
}

extern "C" __attribute__((visibility("default"))) void fulbex_warm_report_pdf() {
    WarmReportPdfHeadless();
}

// The exported names and the session's type of it must stay one.
static_assert(std::is_same_v<decltype(&fulbex_write_report_pdf), ReportPdfEntry>);
static_assert(std::is_same_v<decltype(&fulbex_warm_report_pdf), ReportPdfWarmEntry>);
