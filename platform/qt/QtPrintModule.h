#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/PrintJob.h"

class QWidget;

// Printing through the desktop's print dialog takes Qt Print Support, which
// only printing needs: it lives in a module of its own (fulbex-print.so),
// loaded on the first print, so that the program starts without it.

// The module's entry: the job's report through the print dialog, onShown
// called with the dialog once it is up (may be empty).
using PrintModuleEntry = EPrintResult (*)(const CPrintJob& job,
                                          const std::function<void(QWidget&)>& onShown);
inline constexpr const char* kPrintModule = "fulbex-print.so";
inline constexpr const char* kPrintModuleEntry = "fulbex_print_document";

// Where the program looks for the module: beside itself (the build tree) and
// in ../lib/fulbex (an installation).
std::vector<std::filesystem::path> PrintModuleFolders();

// The entry of the first module found in listFolders that loads; nullptr with
// the reason in strError. A module loaded stays loaded: Qt is not made to be
// unloaded.
PrintModuleEntry LoadPrintModule(const std::vector<std::filesystem::path>& listFolders,
                                 std::string& strError);
