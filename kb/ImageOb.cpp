/*
 * Stores and loads the picture list as a single text list.
 */
#include "kb/ImageOb.h"

#include "kb/Archive.h"

const CRuntimeClass CImageOb::classInfo{"CImageOb", 0, &CreateObjectOf<CImageOb>};

void CImageOb::Serialize(CArchive& ar) {
    m_listStrings.Serialize(ar);
}
