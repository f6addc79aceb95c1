/*
 * Passes a name and its slot map through the archive, requiring CValueList values.
 */
#include "kb/WMemory.h"

#include "kb/Archive.h"
#include "kb/ValueList.h"

const CRuntimeClass CWMemory::classInfo{"CWMemory", 0, &CreateObjectOf<CWMemory>};

void CWMemory::Serialize(CArchive& ar) {
    ar.Text(m_strName);
    if (ar.IsLoading()) {
        // Replaces any earlier map before reading, so old slots are gone even if the load then
        // throws.
        m_pSlots = std::make_unique<CMapStringToOb>();
    } else if (m_pSlots == nullptr) {
        ar.WriteCount(0);  // no slot map stores as an empty one
        return;
    }
    m_pSlots->Serialize(ar, &CValueList::classInfo);
}
