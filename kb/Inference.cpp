/*
 * Stores and loads the name first, then the list of clusters.
 */
#include "kb/Inference.h"

#include "kb/Archive.h"

const CRuntimeClass CInference::classInfo{"CInference", 0, &CreateObjectOf<CInference>};

void CInference::Serialize(CArchive& ar) {
    ar.Text(m_strName);
    m_listClusters.Serialize(ar);
}
