/*
 * Reads and writes a slot's values as one object array, and builds a list from texts in the
 * caller's pool, keeping their order and any duplicates.
 */
#include "kb/ValueList.h"

#include "kb/Archive.h"
#include "kb/Value.h"

const CRuntimeClass CValueList::classInfo{"CValueList", 0, &CreateObjectOf<CValueList>};

void CValueList::Serialize(CArchive& ar) {
    m_values.Serialize(ar, &CValue::classInfo);
}

CValueList* CValueList::Make(CObjectPool& pool, const std::vector<std::string>& values) {
    CValueList* pList = pool.Make<CValueList>();
    for (const std::string& strValue : values) {
        CValue* pValue = pool.Make<CValue>();
        pValue->SetText(strValue);
        pList->Add(pValue);
    }
    return pList;
}
