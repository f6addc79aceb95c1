// CQtBackend's printing: the job's report through the print module's dialog.
#include <QApplication>
#include <QtGlobal>

#include <dlfcn.h>

#include <system_error>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPrintModule.h"

std::vector<std::filesystem::path> PrintModuleFolders() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path dir = program.parent_path();
    return {dir, dir / ".." / "lib" / "fulbex"};
}

PrintModuleEntry LoadPrintModule(const std::vector<std::filesystem::path>& listFolders,
                                 std::string& strError) {
    std::string strTried;
    for (const std::filesystem::path& folder : listFolders) {
        const std::filesystem::path candidate = folder / kPrintModule;
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        void* pModule = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (pModule == nullptr) {
            const char* pszReason = dlerror();
            strTried = pszReason != nullptr ? pszReason : candidate.string();
            continue;
        }
        auto entry = reinterpret_cast<PrintModuleEntry>(dlsym(pModule, kPrintModuleEntry));
        if (entry != nullptr) {
            return entry;
        }
        strTried = candidate.string() + " has no " + kPrintModuleEntry;
        dlclose(pModule);
    }
    strError = "printing cannot be loaded: " +
               (strTried.empty() ? std::string(kPrintModule) + " is not installed" : strTried);
    return nullptr;
}

EPrintResult CQtBackend::PrintDocument(const CPrintJob& job) {
    if (!qApp) {
        return EPrintResult::Failed;
    }
    // Loaded once, on the first print.
    static std::string strError;
    static const PrintModuleEntry entry = LoadPrintModule(PrintModuleFolders(), strError);
    if (entry == nullptr) {
        // The grower is told that printing failed; the reason is for whoever installed it.
        qWarning("fulbex: %s", strError.c_str());
        return EPrintResult::Failed;
    }
    std::function<void(QWidget&)> onShown;
    if (m_hookShown) {
        onShown = [this](QWidget& dialog) {
            if (m_hookShown) {
                m_hookShown(nullptr, dialog);
            }
        };
    }
    return entry(job, onShown);
}
