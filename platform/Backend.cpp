#include "platform/Backend.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/Resources.h"
#include "platform/Text.h"

namespace {
CPlatformBackend*& CurrentBackend() {
    static CPlatformBackend* pBackend = nullptr;
    return pBackend;
}
}  // namespace

CPlatformBackend& GetBackend() {
    if (!CurrentBackend()) {
        throw std::logic_error("no platform backend installed");
    }
    return *CurrentBackend();
}

bool HasBackend() {
    return CurrentBackend() != nullptr;
}

CBackendScope::CBackendScope(CPlatformBackend& backend) : m_pPrevious(CurrentBackend()) {
    CurrentBackend() = &backend;
}

CBackendScope::~CBackendScope() {
    CurrentBackend() = m_pPrevious;
}

std::string GetAppTitle() {
    std::string strTitle = LoadResourceString(IDS_APP_TITLE);
    return strTitle.empty() ? std::string("Talvik of Fulbex") : strTitle;
}

int ShowMessageBox(const std::string& strText, unsigned nType) {
    return GetBackend().MessageBox(strText, GetAppTitle(), nType);
}

bool ShellOpen(const std::string& strFile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string utf8 = PlatformToUtf8(strFile);
    fs::path path(std::u8string(utf8.begin(), utf8.end()));
    if (path.is_relative()) {
        path = fs::current_path(ec) / path;
        if (ec) {
            return false;
        }
    }
    if (!fs::exists(path, ec)) {
        return false;
    }
    std::u8string absolute = path.u8string();
    auto coded = PlatformFromUtf8(std::string(absolute.begin(), absolute.end()));
    if (!coded) {
        return false;
    }
    return GetBackend().ShellOpen(*coded);
}
