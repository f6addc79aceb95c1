#include "engine/IncrementalRun.h"

#include "engine/RunRecord.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "engine/Firing.h"
#include "engine/FiringObserver.h"
#include "engine/FiringRecorder.h"
#include "engine/InterpreterView.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Cluster.h"
#include "kb/Inference.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WorkingMemory.h"
#include "kb/ZenkorDoc.h"

#ifdef FULBEX_CROSS_CHECK
constexpr bool kCrossCheckByDefault = true;
#else
constexpr bool kCrossCheckByDefault = false;
#endif

CIncrementalRuns::CIncrementalRuns() : m_bCrossCheck(kCrossCheckByDefault) {}
CIncrementalRuns::~CIncrementalRuns() = default;

void CIncrementalRuns::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    if (!bEnabled)
        Clear();
}

void CIncrementalRuns::Clear() {
    m_mapRecords.clear();
    m_pDoc = nullptr;
}

void CIncrementalRuns::Run(CZenkorDoc& doc, std::string_view strInference, CInterpreterView& view) {
    // A record serves one document at one knowledge-base version: rule texts
    // and property types changed (CZenkorDoc::ChangeKnowledgeBase), or another
    // knowledge base loaded, and every record is made anew.
    if (&doc != m_pDoc || doc.GetKbVersion() != m_nKbVersion) {
        Clear();
        m_pDoc = &doc;
        m_nKbVersion = doc.GetKbVersion();
    }
    CInference* pInference = nullptr;
    if (!doc.m_mapInferences.Lookup(strInference, pInference))
        return;
    std::vector<CCluster*>& clusters = m_clusters;
    clusters.clear();
    for (const std::string& strCluster : pInference->m_listClusters) {
        CCluster* pCluster = nullptr;
        if (!doc.m_mapClusters.Lookup(strCluster, pCluster))
            break;
        clusters.push_back(pCluster);
    }
    try {
        auto itRecord = m_mapRecords.find(strInference);
        if (itRecord == m_mapRecords.end())
            itRecord = m_mapRecords.emplace(std::string(strInference), nullptr).first;
        std::unique_ptr<CRecord>& pRecord = itRecord->second;
        bool bFirst = pRecord == nullptr || !pRecord->Matches(view, clusters);
        if (bFirst) {
            pRecord = std::make_unique<CRecord>(doc, view);
            pRecord->Build(clusters);
        }
        CFiringObserver* pObserver = view.GetFiringObserver();
        pRecord->SetCrossCheck(m_bCrossCheck);
        if (std::optional<std::size_t> nFirings = pRecord->Run(bFirst, pObserver, m_nPlainFrom)) {
            m_nLastFirings = *nFirings;
            m_nTotalFirings += m_nLastFirings;
            return;
        }
    } catch (...) {
        // A run cut short (memory ran out, say) leaves its record half made: no
        // later run may trust any record, so the next one is a full run.
        Clear();
        throw;
    }
    m_nLastFirings = 0;
    // A rule may run an inference of its own, which refills m_clusters.
    const std::vector<CCluster*> plain = clusters;
    for (CCluster* pCluster : plain) {
        FireCluster(*pCluster, doc);
        m_nLastFirings += pCluster->m_mapRules.GetCount();
    }
    m_nTotalFirings += m_nLastFirings;
}
