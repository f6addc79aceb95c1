#include "ReportPdfLoader.h"

#include <dlfcn.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "ReportPdfModule.h"

namespace {

// The module, loaded once and kept (Qt is not made to be unloaded).
void* g_pModule = nullptr;

// The entry, or nullptr with the reason in strError.
ReportPdfEntry LoadEntry(std::string& strError) {
    static ReportPdfEntry entry = nullptr;
    if (entry != nullptr)
        return entry;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path dir = program.parent_path();
    std::string strTried;
    for (const std::filesystem::path& candidate :
         {dir / kReportPdfModule, dir / ".." / "lib" / "fulbex" / kReportPdfModule}) {
        if (!std::filesystem::exists(candidate, error))
            continue;
        void* pModule = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (pModule == nullptr) {
            const char* pszReason = dlerror();
            strTried = pszReason ? pszReason : candidate.string();
            continue;
        }
        entry = reinterpret_cast<ReportPdfEntry>(dlsym(pModule, kReportPdfEntry));
        if (entry != nullptr) {
            g_pModule = pModule;
            return entry;
        }
        strTried = candidate.string() + " has no " + kReportPdfEntry;
        dlclose(pModule);
    }
    strError = "the PDF writer cannot be loaded: " +
               (strTried.empty() ? std::string(kReportPdfModule) + " is not installed" : strTried);
    return nullptr;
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
