/*
 * Passes a rule's four stored fields through the archive, leaving its view and document pointers
 * untouched.
 */
#include "kb/Rule.h"

#include "kb/Archive.h"

const CRuntimeClass CRule::classInfo{"CRule", 0, &CreateObjectOf<CRule>};

void CRule::Serialize(CArchive& ar) {
    ar.Text(m_strName);
    ar.Text(m_strCondition);
    ar.Text(m_strAction);
    ar.Dword(m_nNumber);
}
