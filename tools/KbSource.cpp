/*
 * Looks up concepts, clusters, inferences and properties by exact, case-sensitive key, scanning
 * each list from its start.
 */
#include "KbSource.h"

namespace {

// The first of two equal keys wins. The pointer aims into the vector itself, so adding to that
// list may leave it dangling.
template <typename T>
const T* FindByKey(const std::vector<T>& list, const std::string& strKey) {
    for (const T& item : list)
        if (item.m_strKey == strKey)
            return &item;
    return nullptr;
}

}  // namespace

const CSourceConcept* CKbSource::FindConcept(const std::string& strKey) const {
    return FindByKey(m_listConcepts, strKey);
}

const CSourceCluster* CKbSource::FindCluster(const std::string& strKey) const {
    return FindByKey(m_listClusters, strKey);
}

const CSourceInference* CKbSource::FindInference(const std::string& strKey) const {
    return FindByKey(m_listInferences, strKey);
}

const CSourceProperty* FindProperty(const CSourceConcept& kbConcept, const std::string& strKey) {
    return FindByKey(kbConcept.m_listProperties, strKey);
}
