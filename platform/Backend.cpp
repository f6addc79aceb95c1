/*
 * Keeps the pointer to the current backend and routes message boxes and file opening through it.
 * CBackendScope swaps the pointer and puts the old one back, while GetBackend reads it for the
 * free functions here. The message box helpers decode the type bits in one place, so that backends
 * can agree on buttons and default answers.
 */
#include "platform/Backend.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/Dialog.h"
#include "platform/Resources.h"

namespace {
// Returns a reference to the pointer itself, so that CBackendScope can assign through it.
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

// The backend is not owned and must outlive the scope. Nested scopes have to end in reverse order,
// or a stale pointer is restored.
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

// The lowest hex digit holds the button set, the third the default button: 0x0124 gives 4
// (MB_YESNO) and 0x0100 (MB_DEFBUTTON2), hence IDNO.
int DefaultMessageBoxAnswer(unsigned nType) {
    if ((nType & 0x000F) != MB_YESNO) {
        return IDOK;
    }
    return (nType & 0x0F00) == MB_DEFBUTTON2 ? IDNO : IDYES;
}

std::vector<int> MessageBoxButtons(unsigned nType) {
    if ((nType & 0x000F) == MB_YESNO) {
        return {IDYES, IDNO};
    }
    return {IDOK};
}

const char* MessageBoxButtonCaption(int nButton) {
    switch (nButton) {
        case IDYES:
            return "نعم";
        case IDNO:
            return "لا";
        default:
            return "موافق";
    }
}

int CPlatformBackend::MessageBoxText(const CMessageText& text, const std::string& strCaption,
                                     unsigned nType) {
    return MessageBox(text.GetCp1256(), strCaption, nType);
}

int ShowMessageBox(const std::string& strText, unsigned nType) {
    return GetBackend().MessageBox(strText, GetAppTitle(), nType);
}

int ShowMessageBox(const CMessageText& text, unsigned nType) {
    return GetBackend().MessageBoxText(text, GetAppTitle(), nType);
}

bool ShellOpen(const std::string& strFile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::canonical(fs::current_path(ec), ec);
    if (ec) {
        return false;
    }
    fs::path path(std::u8string(strFile.begin(), strFile.end()));
    if (path.is_relative()) {
        path = folder / path;
    }
    // Where the name really leads, links followed; it must stay in the folder.
    const fs::path real = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(fs::status(real, ec)) || ec) {
        return false;
    }
    // Both paths are canonical, so comparing them by name is enough. From /home/a,
    // /home/a/docs/x.txt becomes docs/x.txt and passes, while /home/b/x.txt becomes ../b/x.txt and
    // is refused.
    const fs::path inside = real.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") {
        return false;
    }
    std::u8string absolute = real.u8string();
    return GetBackend().ShellOpen(std::string(absolute.begin(), absolute.end()));
}
