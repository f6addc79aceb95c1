#include "ReportPdfLoader.h"

#include <dlfcn.h>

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

}  // namespace

bool WriteReportPdfFromModule(const CPrintJob& job, const std::string& strPath,
                              std::string& strError) {
    ReportPdfEntry entry = LoadEntry(strError);
    return entry != nullptr && entry(job, strPath, strError);
}

void PreloadReportPdfModule() {
    std::string strError;
    if (LoadEntry(strError) == nullptr)
        return;
    if (auto warm = reinterpret_cast<ReportPdfWarmEntry>(dlsym(g_pModule, kReportPdfWarmEntry)))
        warm();
}
