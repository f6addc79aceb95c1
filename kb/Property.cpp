/*
 * Runs one list of calls for both loading and storing, so the order of the calls is the format and
 * must not follow the declaration order.
 */
#include "kb/Property.h"

#include "kb/Archive.h"

const CRuntimeClass CProperty::classInfo{"CProperty", 0, &CreateObjectOf<CProperty>};

void CProperty::Serialize(CArchive& ar) {
    ar.Text(m_strName);
    ar.Text(m_strCaption);
    ar.Text(m_strPrompt);
    ar.Text(m_strText1);
    ar.Text(m_strType);
    ar.Dword(m_nNumber2);
    ar.Dword(m_nNumber3);
    ar.Text(m_strDefault);
    ar.Dword(m_nNumber1);
    ar.Dword(m_nNumber4);
    m_mapAllowedValues.Serialize(ar);
    m_listSources.Serialize(ar);
}
