/*
 * Loads and stores a concept through one field sequence; while loading, a null or non-CProperty
 * map value fails the archive.
 */
#include "kb/Concept.h"

#include "kb/Archive.h"
#include "kb/Property.h"

const CRuntimeClass CConcept::classInfo{"CConcept", 0, &CreateObjectOf<CConcept>};

void CConcept::Serialize(CArchive& ar) {
    ar.Text(m_strName);
    ar.Dword(m_nParentNumber);
    ar.Dword(m_nNumber);
    ar.Text(m_strCaption);
    ar.Text(m_strText1);
    ar.Text(m_strText2);
    m_mapProperties.Serialize(ar, &CProperty::classInfo);
}
