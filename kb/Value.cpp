/*
 * Passes a value's single text through the archive in either direction.
 */
#include "kb/Value.h"

#include "kb/Archive.h"

const CRuntimeClass CValue::classInfo{"CValue", 0, &CreateObjectOf<CValue>};

void CValue::Serialize(CArchive& ar) {
    ar.Text(m_strValue);
}
