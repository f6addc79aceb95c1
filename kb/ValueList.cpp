/*
 * Names CValue as the required element class, which GetValue's unchecked cast relies on.
 */
#include "kb/ValueList.h"

#include "kb/Archive.h"
#include "kb/Value.h"

const CRuntimeClass CValueList::classInfo{"CValueList", 0, &CreateObjectOf<CValueList>};

void CValueList::Serialize(CArchive& ar) {
    m_values.Serialize(ar, &CValue::classInfo);
}
