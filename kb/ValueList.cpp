#include "kb/ValueList.h"

#include "kb/Archive.h"
#include "kb/Value.h"

const CRuntimeClass CValueList::classInfo{"CValueList", 0, &CreateObjectOf<CValueList>};

CValue* CValueList::GetValue(std::size_t n) const {
    return static_cast<CValue*>(m_values.GetAt(n));
}

void CValueList::Serialize(CArchive& ar) {
    m_values.Serialize(ar, &CValue::classInfo);
}
