#pragma once

#include <string>

#include "kb/Document.h"
#include "kb/MapStringToOb.h"

// The working-memory document: the named working memories of "Fulbex_WM.KB".
// Stored form: one name map, name -> CWMemory (each a non-null CWMemory).
// Ownership: the document's pool owns every CWMemory, value list and value read; each
// CWMemory owns its slot map.
class CDoc2 : public CDocument {
  public:
    CDoc2();
    ~CDoc2() override;

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;

    // Opens m_strFileName as it stands (relative to the current directory).
    bool Open() { return OnOpenDocument(m_strFileName); }

    // name -> CWMemory
    CMapStringToOb m_mapMemories;
    std::string m_strFileName = "Fulbex_WM.KB";
};
