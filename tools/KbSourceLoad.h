#pragma once

#include <string>
#include <vector>

#include "KbSource.h"
#include "KbSourceReader.h"

// Whether a path names a YAML source (by its extension) rather than an archive.
bool IsSourcePath(const std::string& strPath);

// Reads a knowledge base in either form into the readable model: a YAML source,
// or an archive through the project's own loading code (texts converted to UTF-8).
bool LoadKbSource(const std::string& strPath, CKbSource& source,
                  std::vector<CSourceError>& listErrors);
bool LoadWmSource(const std::string& strPath, CWmSource& source,
                  std::vector<CSourceError>& listErrors);

class CDoc2;
class CZenkorDoc;

// How far reading a YAML source got: opened, read into the model, built into a
// document. Build and lint both read through ReadBuildKbSource and ReadBuildWmSource,
// so that they make the same checks and never disagree on a source.
struct CSourceRead {
    bool bOpened = false;
    bool bRead = false;   // the model is whole (it may still hold texts the code page lacks)
    bool bBuilt = false;  // the document is whole and may be stored
};

// Reads the file (UTF-8, YAML, fields, names) and builds the document from it
// (every text must fit the Arabic code page). Every fault goes to listErrors.
CSourceRead ReadBuildKbSource(const std::string& strPath, CKbSource& source, CZenkorDoc& doc,
                              std::vector<CSourceError>& listErrors);
// The same for working memories; with pKb, each slot is also checked against that
// knowledge base (CheckWmAgainstKb), and a fault there leaves bBuilt false.
CSourceRead ReadBuildWmSource(const std::string& strPath, CWmSource& source, CDoc2& doc,
                              std::vector<CSourceError>& listErrors,
                              const CKbSource* pKb = nullptr);

// `dump --yaml`: the source form of an archive (or of a source) in strText. Returns the
// exit status: 0, or 2 (the faults said on stderr) when the file cannot be read or said in
// the source form.
int DumpAsYaml(const std::string& strPath, bool bWm, std::string& strText);
