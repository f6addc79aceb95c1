/*
 * Finds separately installed modules in folders relative to the running executable, and loads one
 * with its entry point.
 */
#include "platform/ProgramPieces.h"

#include <dlfcn.h>

#include <system_error>

std::vector<std::filesystem::path> ProgramPieceFolders() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path dir = program.parent_path();
    return {dir, dir / ".." / "lib" / "fulbex"};
}

void* LoadPieceEntry(const std::vector<std::filesystem::path>& listFolders, const char* pszModule,
                     const char* pszEntry, std::string& strError, void** ppModule) {
    std::string strTried;
    for (const std::filesystem::path& folder : listFolders) {
        const std::filesystem::path candidate = folder / pszModule;
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        // RTLD_NOW makes a module with unresolved functions fail here, where the next folder can
        // still be tried, and not at a later call.
        void* pModule = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (pModule == nullptr) {
            const char* pszReason = dlerror();
            strTried = pszReason != nullptr ? pszReason : candidate.string();
            continue;
        }
        if (void* pEntry = dlsym(pModule, pszEntry)) {
            if (ppModule != nullptr) {
                *ppModule = pModule;
            }
            return pEntry;
        }
        // A later failure replaces an earlier one, so strError ends up with the last reason.
        strTried = candidate.string() + " has no " + pszEntry;
        dlclose(pModule);
    }
    // Nothing was recorded, so no folder held a file of that name.
    strError = strTried.empty() ? std::string(pszModule) + " is not installed" : strTried;
    return nullptr;
}
