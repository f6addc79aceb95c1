/*
 * Loads and stores a cluster through one statement sequence, so reordering it breaks existing
 * files.
 */
#include "kb/Cluster.h"

#include "kb/Archive.h"
#include "kb/Rule.h"

const CRuntimeClass CCluster::classInfo{"CCluster", 0, &CreateObjectOf<CCluster>};

void CCluster::Serialize(CArchive& ar) {
    ar.Text(m_strName);
    m_list1.Serialize(ar);
    m_list2.Serialize(ar);
    m_mapRules.Serialize(ar, &CRule::classInfo);
}
