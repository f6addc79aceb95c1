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

// `dump --yaml`: prints the source form of an archive (or of a source) on stdout.
// Returns the exit status: 0, or 2 when the file cannot be read or said in the source form.
int DumpAsYaml(const std::string& strPath, bool bWm);
