/*
 * Holds a knowledge base through its life: Serialize moves the two headers and four maps,
 * BuildCaptionIndex then names the loaded concepts and indexes their captions, and
 * NewWorkingMemory readies a consultation. DeleteContents takes all this down and returns the
 * cursors to the empty objects. Loading and deleting both move the version, so caches made for the
 * earlier state no longer match.
 */
#include "kb/ZenkorDoc.h"

#include <atomic>

#include "kb/Archive.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/ImageOb.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"

CZenkorDoc::CZenkorDoc()
    : m_pEmptyConcept(std::make_unique<CConcept>()),
      m_pEmptyRule(std::make_unique<CRule>()),
      m_pEmptyProperty(std::make_unique<CProperty>()) {
    // Set in the body because the cursors are declared before the empty objects, which do not
    // exist yet when the cursors' turn to be initialized comes.
    m_pCurConcept = m_pEmptyConcept.get();
    m_pCurRule = m_pEmptyRule.get();
    m_pCurProperty = m_pEmptyProperty.get();
    NewKbVersion();
}

CZenkorDoc::~CZenkorDoc() {
    DeleteContents();
}

void CZenkorDoc::Serialize(CArchive& ar) {
    // Moved before anything is read, so that a load that throws partway has already left the old
    // version behind.
    if (!ar.IsStoring())
        NewKbVersion();
    ar.Dword(m_nHeader1);
    ar.Dword(m_nHeader2);
    m_mapInferences.Serialize(ar, &CInference::classInfo);
    m_mapConcepts.Serialize(ar, &CConcept::classInfo);
    m_mapClusters.Serialize(ar, &CCluster::classInfo);
    m_mapImages.Serialize(ar, &CImageOb::classInfo);
}

void CZenkorDoc::DeleteContents() {
    // Working memory first, as it may hold values the engine copied from concepts; then
    // the indexes that only refer, then what owns.
    m_pWorkingMemory.reset();
    ClearAskable();
    m_mapByCaption.RemoveAll();
    m_mapConcepts.RemoveAll();
    m_mapClusters.RemoveAll();
    m_mapInferences.RemoveAll();
    m_mapImages.RemoveAll();
    m_nHeader1 = 0;
    m_nHeader2 = 0;
    // The cursors may point into what is released now.
    m_pCurConcept = m_pEmptyConcept.get();
    m_pCurRule = m_pEmptyRule.get();
    m_pCurProperty = m_pEmptyProperty.get();
    NewKbVersion();
    CDocument::DeleteContents();
}

void CZenkorDoc::NewKbVersion() {
    static std::atomic<std::uint64_t> s_nVersions{0};
    // fetch_add returns the count before the step, so the first version is 1 and two documents
    // never share one.
    m_nKbVersion = s_nVersions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CZenkorDoc::BuildCaptionIndex() {
    for (CMapPosition pos = m_mapConcepts.GetStartPosition(); pos;) {
        std::string strKey;
        CConcept* pConcept = nullptr;
        m_mapConcepts.GetNextAssoc(pos, strKey, pConcept);
        if (pConcept == nullptr)
            continue;  // only concepts stand in the map; nothing else is indexed
        m_pCurConcept = pConcept;
        pConcept->m_strName = strKey;
        if (!pConcept->m_strCaption.empty())
            m_mapByCaption.SetAt(pConcept->m_strCaption, pConcept);
    }
}

void CZenkorDoc::NewWorkingMemory() {
    m_listRecordOrder.clear();
    // An existing working memory is cleared in place: pointers to it stay good, while its new
    // journal lineage turns away old marks.
    if (m_pWorkingMemory == nullptr)
        m_pWorkingMemory = std::make_unique<CWorkingMemory>();
    else
        m_pWorkingMemory->Clear();
}

CConcept* CZenkorDoc::MakeAskableConcept() {
    return m_poolAskable.Make<CConcept>();
}

CProperty* CZenkorDoc::MakeAskableProperty() {
    return m_poolAskable.Make<CProperty>();
}

void CZenkorDoc::ClearAskable() {
    m_mapAskable.RemoveAll();
    // The cursors may point at a reduced copy.
    if (!m_poolAskable.IsEmpty()) {
        m_pCurConcept = m_pEmptyConcept.get();
        m_pCurProperty = m_pEmptyProperty.get();
    }
    m_poolAskable.Clear();
}
