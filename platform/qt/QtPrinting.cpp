// CQtBackend's printing: the job's report through the print module's dialog.
#include <QApplication>
#include <QtGlobal>

#include "platform/ProgramPieces.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPrintModule.h"

std::vector<std::filesystem::path> PrintModuleFolders() { return ProgramPieceFolders(); }

PrintModuleEntry LoadPrintModule(const std::vector<std::filesystem::path>& listFolders,
                                 std::string& strError) {
    std::string strWhy;
    auto entry = reinterpret_cast<PrintModuleEntry>(
        LoadPieceEntry(listFolders, kPrintModule, kPrintModuleEntry, strWhy));
    if (entry == nullptr) {
        strError = "printing cannot be loaded: " + strWhy;
    }
    return entry;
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
