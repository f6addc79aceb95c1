/*
 * Serializes one map of working memories, emptying it before the base clears the pool behind it.
 */
#include "kb/Doc2.h"

#include "kb/Archive.h"
#include "kb/WMemory.h"

CDoc2::CDoc2() = default;

CDoc2::~CDoc2() {
    DeleteContents();
}

void CDoc2::Serialize(CArchive& ar) {
    m_mapMemories.Serialize(ar, &CWMemory::classInfo);
}

void CDoc2::DeleteContents() {
    m_mapMemories.RemoveAll();
    CDocument::DeleteContents();
}
