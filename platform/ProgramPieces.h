#pragma once

// The program's pieces installed apart from it (the print dialog, the PDF
// writer, the session player): beside the running program in a build tree,
// in ../lib/fulbex once installed.
#include <filesystem>
#include <string>
#include <vector>

// The folders to look in, in that order.
std::vector<std::filesystem::path> ProgramPieceFolders();

// The module pszModule from the first of the folders that holds it, loaded
// and kept (Qt is not made to be unloaded), and its entry pszEntry; nullptr
// with the reason in strError: "NAME is not installed", the loader's text, or
// "PATH has no ENTRY". ppModule, when given, receives the module's handle.
void* LoadPieceEntry(const std::vector<std::filesystem::path>& listFolders, const char* pszModule,
                     const char* pszEntry, std::string& strError, void** ppModule = nullptr);
