/*
 * Fills the caller's document with a large, regular knowledge base and returns its stored bytes.
 * Concepts with their properties are made first, then clusters of rules, each cluster with one
 * inference that lists it. The parts refer to each other by generated names inside text, not by
 * pointers, so the numbering in the two outer loops has to agree. Nothing is random, so the same
 * constants describe the same content on each run.
 */
#include "GeneratedKb.h"

#include <string>

#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

namespace {

constexpr int kConcepts = 20000;
constexpr int kProperties = 5;
constexpr int kValues = 10;
constexpr int kClusters = 200;
constexpr int kRulesPerCluster = 100;

}  // namespace

std::vector<std::uint8_t> GenerateLargeKb(CZenkorDoc& doc) {
    // The texts are converted once, ahead of the loops, and reused for all objects. In this code
    // page an Arabic letter takes one byte instead of the two of UTF-8, which also sets the size
    // of the stored file.
    const std::string strCaption = Cp1256::FromUtf8("مرض الأوراق");
    const std::string strPrompt = Cp1256::FromUtf8("ما حالة الأوراق في الحقل؟");
    const std::string strValue = Cp1256::FromUtf8("قيمة");
    // Indexed by property number, so it needs at least kProperties entries. The rule conditions
    // depend on the order: they compare property1, a string, with text and property2, an integer,
    // with a number.
    const std::string strType[] = {"nominal", "string", "integer", "date", "Multi-Value"};

    for (int c = 0; c < kConcepts; ++c) {
        auto* pConcept = doc.MakeObject<CConcept>();
        pConcept->m_strName = "concept" + std::to_string(c);
        // Numbers start at 1, and a parent's number is always below the concept's own, so the tree
        // has no cycles. Concept 25 has number 26 and parent 2, which is concept1; the first ten
        // get parent 0, a number no concept bears.
        pConcept->m_nParentNumber = static_cast<std::uint32_t>(c / 10);
        pConcept->m_nNumber = static_cast<std::uint32_t>(c + 1);
        pConcept->m_strCaption = strCaption + " " + std::to_string(c);
        for (int p = 0; p < kProperties; ++p) {
            auto* pProperty = doc.MakeObject<CProperty>();
            pProperty->m_strName = "property" + std::to_string(p);
            pProperty->m_strCaption = strCaption;
            pProperty->m_strPrompt = strPrompt;
            doc.ChangeKnowledgeBase(
                [&](CKbChange& change) { change.SetPropertyType(*pProperty, strType[p]); });
            // The default is the first of the allowed values added below.
            pProperty->m_strDefault = strValue + "0";
            for (int v = 0; v < kValues; ++v)
                pProperty->m_mapAllowedValues.SetAt(strValue + std::to_string(v), "");
            pProperty->m_listSources.AddTail("User");
            pConcept->m_mapProperties.SetAt(pProperty->m_strName, pProperty);
        }
        doc.m_mapConcepts.SetAt(pConcept->m_strName, pConcept);
    }
    for (int k = 0; k < kClusters; ++k) {
        auto* pCluster = doc.MakeObject<CCluster>();
        pCluster->m_strName = "cluster" + std::to_string(k);
        for (int r = 0; r < kRulesPerCluster; ++r) {
            auto* pRule = doc.MakeObject<CRule>();
            // Numbers rules across clusters, so names stay unique: cluster 3, rule 7 is rule307.
            // With the present constants each concept is tested by exactly one rule; with more
            // rules the modulo below starts again at concept0.
            int n = k * kRulesPerCluster + r;
            std::string strConcept = "concept" + std::to_string(n % kConcepts);
            pRule->m_strName = "rule" + std::to_string(n);
            doc.ChangeKnowledgeBase([&](CKbChange& change) {
                change.SetCondition(*pRule, "@" + strConcept + ".property1==\"" + strValue +
                                                "3\" && @" + strConcept + ".property2>=4");
            });
            doc.ChangeKnowledgeBase([&](CKbChange& change) {
                change.SetAction(*pRule, "@disorders.suspected=\"" + strConcept + "\";");
            });
            pRule->m_nNumber = static_cast<std::uint32_t>(n);
            pCluster->m_mapRules.SetAt(pRule->m_strName, pRule);
        }
        doc.m_mapClusters.SetAt(pCluster->m_strName, pCluster);
        auto* pInference = doc.MakeObject<CInference>();
        pInference->m_strName = "inference" + std::to_string(k);
        // The cluster is listed by name, which must equal its key in m_mapClusters.
        pInference->m_listClusters.AddTail(pCluster->m_strName);
        doc.m_mapInferences.SetAt(pInference->m_strName, pInference);
    }
    return doc.StoreToBytes();
}
