#pragma once

#include <string>
#include <vector>

#include "KbSource.h"
#include "KbSourceReader.h"

class CDoc2;
class CZenkorDoc;

// Between the readable model (UTF-8) and the documents of the archive layer
// (Windows-1256). Map entries go in in the model's order, so that storing the
// document gives the maps the order the source lists them in (within a bucket the
// map itself decides, as it does for every archive).
//
// Building refuses a text that the code page cannot hold, naming where it is; the
// document then holds a partial knowledge base that must not be stored.
bool BuildKbDocument(const CKbSource& source, CZenkorDoc& doc,
                     std::vector<CSourceError>& listErrors);
bool BuildWmDocument(const CWmSource& source, CDoc2& doc, std::vector<CSourceError>& listErrors);

// Reading a document back fails only for what the source form cannot say: an
// object in a cluster's carried lists that is neither null, a value, nor one of
// that cluster's rules.
bool ReadKbDocument(const CZenkorDoc& doc, const std::string& strFile, CKbSource& source,
                    std::vector<CSourceError>& listErrors);
bool ReadWmDocument(const CDoc2& doc, const std::string& strFile, CWmSource& source,
                    std::vector<CSourceError>& listErrors);
