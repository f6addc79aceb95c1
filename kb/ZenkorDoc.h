#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kb/Document.h"
#include "kb/KbChange.h"
#include "kb/MapStringToOb.h"
#include "kb/WorkingMemory.h"

class CConcept;
class CProperty;
class CRule;

// The knowledge-base document: the four maps read from the file, the caption and
// askable indexes, the working memory and the three cursors.
//
// Stored form: dword header 1, dword header 2, then the inference, concept, cluster and
// image maps (each value a non-null object of the map's class).
//
// Ownership (all released by DeleteContents and by the destructor, each exactly once):
//  - every object read from the file, and every object made with MakeObject: the
//    document's pool (CDocument);
//  - the reduced copies in m_mapAskable and their properties: a pool of their own, made
//    with MakeAskableConcept / MakeAskableProperty and released with ClearAskable;
//  - the working memory, with every value list and value made through it
//    (CWorkingMemory);
//  - the three empty objects the cursors start at.
// m_mapByCaption and the cursors only refer.
class CZenkorDoc : public CDocument {
  public:
    CZenkorDoc();
    ~CZenkorDoc() override;

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;

    // For every entry of m_mapConcepts in map order, with m_pCurConcept as the cursor:
    // the concept's name becomes its key, and a non-empty caption maps to it in
    // m_mapByCaption (a later concept with the same caption replaces the earlier one).
    void BuildCaptionIndex();

    // Leaves an empty working memory installed, releasing the slots, value lists and
    // values of the previous one.
    void NewWorkingMemory();

    // The knowledge base's texts that the engine's caches take as fixed (rule
    // conditions and actions, property types) change only here, after the load:
    // change(CKbChange&) sets them, and the knowledge-base version moves.
    template <class F>
    void ChangeKnowledgeBase(F&& change) {
        CKbChange kbChange;
        // Moved first: a change cut short has still changed what it reached.
        NewKbVersion();
        change(kbChange);
    }
    // Unique in the process for every loaded or changed state of a knowledge base:
    // a cache made at one version is good for the document while it keeps it.
    std::uint64_t GetKbVersion() const { return m_nKbVersion; }

    // Objects for m_mapAskable, owned by the document until ClearAskable.
    CConcept* MakeAskableConcept();
    CProperty* MakeAskableProperty();
    // Empties m_mapAskable and releases every reduced copy.
    void ClearAskable();

    // Cursors: never null. A lookup that writes a cursor sets it when the key is found
    // and leaves it unchanged otherwise.
    CConcept* m_pCurConcept;
    CRule* m_pCurRule;
    CProperty* m_pCurProperty;
    // concept name -> reduced copy of the concept (CConcept).
    CMapStringToOb m_mapAskable;
    // concept name -> CConcept
    CMapStringToOb m_mapConcepts;
    // caption -> CConcept of m_mapConcepts
    CMapStringToOb m_mapByCaption;
    std::uint32_t m_nHeader1 = 0;
    // concept name + "--" -> CImageOb
    CMapStringToOb m_mapImages;
    // cluster name -> CCluster
    CMapStringToOb m_mapClusters;
    // inference name -> CInference
    CMapStringToOb m_mapInferences;
    // slot key -> CValueList; null until NewWorkingMemory.
    std::unique_ptr<CWorkingMemory> m_pWorkingMemory;
    std::uint32_t m_nHeader2 = 0;
    // The symptoms the grower recorded, as (slot key, value) in the order they
    // were recorded, for the printed programme: working memory keeps no order
    // between its slots. Not stored; emptied by NewWorkingMemory.
    std::vector<std::pair<std::string, std::string>> m_listRecordOrder;

  private:
    void NewKbVersion();

    std::uint64_t m_nKbVersion = 0;
    std::unique_ptr<CConcept> m_pEmptyConcept;
    std::unique_ptr<CRule> m_pEmptyRule;
    std::unique_ptr<CProperty> m_pEmptyProperty;
    CObjectPool m_poolAskable;
};
