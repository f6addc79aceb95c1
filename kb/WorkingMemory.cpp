#include "kb/WorkingMemory.h"

#include "kb/Value.h"
#include "kb/ValueList.h"

CValueList* CWorkingMemory::MakeValueList() {
    return m_pool.Make<CValueList>();
}

CValue* CWorkingMemory::MakeValue(std::string strValue) {
    CValue* pValue = m_pool.Make<CValue>();
    pValue->m_strValue = std::move(strValue);
    return pValue;
}

void CWorkingMemory::Clear() {
    RemoveAll();
    m_pool.Clear();
}
