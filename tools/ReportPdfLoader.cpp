#include "ReportPdfLoader.h"

#include <dlfcn.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "ReportPdfModule.h"
#include "platform/ProgramPieces.h"

namespace {

// The module, loaded once and kept (Qt is not made to be unloaded).
void* g_pModule = nullptr;

// The entry, or nullptr with the reason in strError.
ReportPdfEntry LoadEntry(std::string& strError) {
    static ReportPdfEntry entry = nullptr;
    if (entry != nullptr)
        return entry;
    std::string strWhy;
    entry = reinterpret_cast<ReportPdfEntry>(LoadPieceEntry(
        ProgramPieceFolders(), kReportPdfModule, kReportPdfEntry, strWhy, &g_pModule));
    if (entry == nullptr)
        strError = "the PDF writer cannot be loaded: " + strWhy;
    return entry;
}

// Qt's application, made on the module's first use, sets the C library's
// locale from the environment; the rest of the session reads and writes its
// numbers and letters in the C locale as before, whether or not it printed.
class CKeepLocale {
  public:
    CKeepLocale() : m_strSaved(std::setlocale(LC_ALL, nullptr)) {}
    ~CKeepLocale() { std::setlocale(LC_ALL, m_strSaved.c_str()); }
    CKeepLocale(const CKeepLocale&) = delete;
    CKeepLocale& operator=(const CKeepLocale&) = delete;

  private:
    std::string m_strSaved;
};

}  // namespace

bool WriteReportPdfFromModule(const CPrintJob& job, const std::string& strPath,
                              std::string& strError) {
    ReportPdfEntry entry = LoadEntry(strError);
    CKeepLocale locale;
    return entry != nullptr && entry(job, strPath, strError);
}

void PreloadReportPdfModule() {
    std::string strError;
    if (LoadEntry(strError) == nullptr)
        return;
    if (auto warm = reinterpret_cast<ReportPdfWarmEntry>(dlsym(g_pModule, kReportPdfWarmEntry))) {
        CKeepLocale locale;
        warm();
    }
}
