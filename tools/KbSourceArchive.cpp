/*
 * Copies knowledge bases and working memories field by field between the source model and the
 * archive documents, in both directions. Building passes the texts through a CEncoder, which
 * converts them to Windows-1256 and logs what does not survive; reading back passes them through
 * Dec. Objects are obtained from the document, filled, and put in the map of their parent under
 * their key. In a cluster the rules have to exist before the two lists, since a list entry is an
 * object in the document but a rule key in the model. The Build functions go on after a fault, and
 * success is judged by whether listErrors grew.
 */
#include "KbSourceArchive.h"

#include <map>

#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Doc2.h"
#include "kb/ImageOb.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WMemory.h"
#include "kb/ZenkorDoc.h"

namespace {

// Converts texts to the code page and notes those it cannot hold.
class CEncoder {
  public:
    // The file name is copied, but listErrors is held by reference, so it must outlive the encoder
    // and faults land directly in the caller's list.
    CEncoder(const std::string& strFile, std::vector<CSourceError>& listErrors)
        : m_strFile(strFile), m_listErrors(listErrors) {}

    // Returns the converted text even after logging a fault, so callers can go on filling the
    // document and collect further faults. strWhat is a readable path to the text and nLine the
    // source line shown with it.
    std::string operator()(const std::string& strUtf8, int nLine, const std::string& strWhat) {
        std::string strOut = Cp1256::FromUtf8(strUtf8);
        // Loss is found by converting back and comparing: Arabic letters of the page come back
        // byte for byte, while a text with a Chinese character comes back different, whatever
        // stood in for that character. No table of permitted characters is needed here.
        if (Cp1256::ToUtf8(strOut) != strUtf8)
            m_listErrors.push_back({m_strFile, nLine,
                                    strWhat + ": \"" + strUtf8 +
                                        "\" holds a character that the Arabic code page "
                                        "(Windows-1256) cannot store"});
        return strOut;
    }

    // Compares sizes instead of asking for an empty list, because the caller's list may already
    // hold faults from earlier steps. With 3 faults on entry and 3 at the end the build succeeded;
    // with 4 it failed.
    bool Ok(std::size_t nBefore) const { return m_listErrors.size() == nBefore; }

  private:
    std::string m_strFile;
    std::vector<CSourceError>& m_listErrors;
};

// Reverse of CEncoder for one text. It has no way to report a fault, so the Read functions log
// objects they cannot express, but not texts.
std::string Dec(const std::string& str) {
    return Cp1256::ToUtf8(str);
}

}  // namespace

// Fills doc in one pass over inferences, concepts, clusters and images. doc is not cleared here,
// so it should come in fresh. When the result is false it has still been filled, with the faulty
// texts in their converted form.
bool BuildKbDocument(const CKbSource& source, CZenkorDoc& doc,
                     std::vector<CSourceError>& listErrors) {
    const std::size_t nBefore = listErrors.size();
    CEncoder enc(source.m_strFile, listErrors);
    doc.m_nHeader1 = source.m_nHeader1;
    doc.m_nHeader2 = source.m_nHeader2;

    for (const CSourceInference& inference : source.m_listInferences) {
        // The object is filled first and linked into the document's map by the SetAt at the end of
        // the loop body. The loops below follow the same pattern; without that last step the entry
        // could not be found by its key.
        auto* pInference = doc.MakeObject<CInference>();
        const std::string strWhat = "inference \"" + inference.m_strKey + "\"";
        pInference->m_strName = enc(inference.m_strName, inference.m_nLine, strWhat);
        for (const std::string& strCluster : inference.m_listClusters)
            pInference->m_listClusters.AddTail(enc(strCluster, inference.m_nLine, strWhat));
        doc.m_mapInferences.SetAt(enc(inference.m_strKey, inference.m_nLine, strWhat), pInference);
    }

    for (const CSourceConcept& kbConcept : source.m_listConcepts) {
        auto* pConcept = doc.MakeObject<CConcept>();
        const int nLine = kbConcept.m_nLine;
        const std::string strWhat = "concept \"" + kbConcept.m_strKey + "\"";
        pConcept->m_strName = enc(kbConcept.m_strName, nLine, strWhat);
        pConcept->m_nParentNumber = kbConcept.m_nParentNumber;
        pConcept->m_nNumber = kbConcept.m_nNumber;
        pConcept->m_strCaption = enc(kbConcept.m_strCaption, nLine, strWhat + " caption");
        pConcept->m_strText1 = enc(kbConcept.m_strText1, nLine, strWhat + " text1");
        pConcept->m_strText2 = enc(kbConcept.m_strText2, nLine, strWhat + " text2");
        for (const CSourceProperty& property : kbConcept.m_listProperties) {
            auto* pProperty = doc.MakeObject<CProperty>();
            const int nPropLine = property.m_nLine;
            // Labels nest, so a fault in a property names its concept too, as in: concept "A"
            // property "B" prompt. The line is the property's own, which is nearer to the text
            // than the concept's.
            const std::string strProp = strWhat + " property \"" + property.m_strKey + "\"";
            pProperty->m_strName = enc(property.m_strName, nPropLine, strProp);
            pProperty->m_strCaption = enc(property.m_strCaption, nPropLine, strProp + " caption");
            pProperty->m_strPrompt = enc(property.m_strPrompt, nPropLine, strProp + " prompt");
            pProperty->m_strText1 = enc(property.m_strText1, nPropLine, strProp + " text1");
            // The type is set through a CKbChange and not by assignment like the fields around it;
            // ReadKbDocument gets it back through GetType. The lambda captures by reference, so it
            // has to run while pProperty and property are in scope.
            doc.ChangeKnowledgeBase([&](CKbChange& change) {
                change.SetPropertyType(*pProperty,
                                       enc(property.m_strType, nPropLine, strProp + " type"));
            });
            pProperty->m_strDefault = enc(property.m_strDefault, nPropLine, strProp + " default");
            pProperty->m_nNumber1 = property.m_nNumber1;
            pProperty->m_nNumber2 = property.m_nNumber2;
            pProperty->m_nNumber3 = property.m_nNumber3;
            pProperty->m_nNumber4 = property.m_nNumber4;
            // Value and carried text share one label, so a fault in either is reported as a value.
            // C++ leaves open which argument is converted first, which affects just the order of
            // two faults.
            for (const auto& [strValue, strText] : property.m_listAllowedValues)
                pProperty->m_mapAllowedValues.SetAt(enc(strValue, nPropLine, strProp + " value"),
                                                    enc(strText, nPropLine, strProp + " value"));
            for (const std::string& strSource : property.m_listSources)
                pProperty->m_listSources.AddTail(enc(strSource, nPropLine, strProp + " source"));
            pConcept->m_mapProperties.SetAt(enc(property.m_strKey, nPropLine, strProp), pProperty);
        }
        doc.m_mapConcepts.SetAt(enc(kbConcept.m_strKey, nLine, strWhat), pConcept);
    }

    for (const CSourceCluster& cluster : source.m_listClusters) {
        auto* pCluster = doc.MakeObject<CCluster>();
        const std::string strWhat = "cluster \"" + cluster.m_strKey + "\"";
        pCluster->m_strName = enc(cluster.m_strName, cluster.m_nLine, strWhat);
        // Finds a rule's object by its key as the model spells it, in UTF-8. The keys of
        // pCluster->m_mapRules are already converted to the code page, so a list entry's text
        // could not be looked up there as it stands.
        std::map<std::string, CRule*> mapRules;
        for (const CSourceRule& rule : cluster.m_listRules) {
            auto* pRule = doc.MakeObject<CRule>();
            const std::string strRule = strWhat + " rule \"" + rule.m_strKey + "\"";
            pRule->m_strName = enc(rule.m_strName, rule.m_nLine, strRule);
            // Condition and action go in through one change. Each is reported on its own line,
            // because in the source the two texts can stand well below the key of their rule.
            doc.ChangeKnowledgeBase([&](CKbChange& change) {
                change.SetCondition(*pRule,
                                    enc(rule.m_strCondition, rule.m_nConditionLine, strRule));
                change.SetAction(*pRule, enc(rule.m_strAction, rule.m_nActionLine, strRule));
            });
            pRule->m_nNumber = rule.m_nNumber;
            pCluster->m_mapRules.SetAt(enc(rule.m_strKey, rule.m_nLine, strRule), pRule);
            // This loop has to finish before fill runs, since a list may name whichever rule of
            // the cluster, including the last.
            mapRules[rule.m_strKey] = pRule;
        }
        // Turns entries into list elements one for one and in order: a null, a rule and a value
        // give three elements, the first a null pointer.
        auto fill = [&](const std::vector<CSourceListItem>& listItems, CObList& list) {
            for (const CSourceListItem& item : listItems) {
                switch (item.m_kind) {
                    case CSourceListItem::Kind::Null:
                        list.AddTail(nullptr);
                        break;
                    case CSourceListItem::Kind::Rule: {
                        // The element is the object that the rule map holds, not a copy;
                        // ReadKbDocument recognises rules by that address. A name without a rule
                        // becomes a null element with no fault logged here; for a YAML source,
                        // ReadCluster has already reported such a name.
                        auto it = mapRules.find(item.m_strText);
                        list.AddTail(it == mapRules.end() ? nullptr : it->second);
                        break;
                    }
                    case CSourceListItem::Kind::Value:
                        list.AddTail(doc.MakeStoredValue(
                            enc(item.m_strText, item.m_nLine, strWhat + " list value")));
                        break;
                }
            }
        };
        // Both calls share mapRules, so a rule may stand in both lists, or twice in one, and each
        // place points to the same object.
        fill(cluster.m_list1, pCluster->m_list1);
        fill(cluster.m_list2, pCluster->m_list2);
        doc.m_mapClusters.SetAt(enc(cluster.m_strKey, cluster.m_nLine, strWhat), pCluster);
    }

    for (const CSourceImages& images : source.m_listImages) {
        auto* pImages = doc.MakeObject<CImageOb>();
        const std::string strWhat = "images \"" + images.m_strKey + "\"";
        for (const std::string& strFile : images.m_listFiles)
            pImages->m_listStrings.AddTail(enc(strFile, images.m_nLine, strWhat));
        // The key is stored as the model has it, with the suffix that ReadKbSource puts on by
        // default, so nothing is appended here.
        doc.m_mapImages.SetAt(enc(images.m_strKey, images.m_nLine, strWhat), pImages);
    }
    return enc.Ok(nBefore);
}

// Same scheme as BuildKbDocument, but each memory holds a map from slot key to a list of values.
// Slots are not checked against a knowledge base here; ReadBuildWmSource covers that.
bool BuildWmDocument(const CWmSource& source, CDoc2& doc, std::vector<CSourceError>& listErrors) {
    const std::size_t nBefore = listErrors.size();
    CEncoder enc(source.m_strFile, listErrors);
    for (const CSourceMemory& memory : source.m_listMemories) {
        auto* pMemory = doc.MakeObject<CWMemory>();
        const std::string strWhat = "working memory \"" + memory.m_strKey + "\"";
        pMemory->m_strName = enc(memory.m_strName, memory.m_nLine, strWhat);
        // Made even for a memory without slots, so a built memory has an empty map and not a null
        // pointer. It has to exist before the SetAt calls below dereference it.
        pMemory->m_pSlots = std::make_unique<CMapStringToOb>();
        for (const CSourceSlot& slot : memory.m_listSlots) {
            const std::string strSlot = strWhat + " slot \"" + slot.m_strKey + "\"";
            // The texts are converted and collected first because MakeStoredList takes them
            // together. A slot without values passes an empty vector and is still entered under
            // its key.
            std::vector<std::string> values;
            for (const std::string& strValue : slot.m_listValues)
                values.push_back(enc(strValue, slot.m_nLine, strSlot));
            pMemory->m_pSlots->SetAt(enc(slot.m_strKey, slot.m_nLine, strSlot),
                                     doc.MakeStoredList(values));
        }
        doc.m_mapMemories.SetAt(enc(memory.m_strKey, memory.m_nLine, strWhat), pMemory);
    }
    return enc.Ok(nBefore);
}

// Inverse of BuildKbDocument; the result has the order in which the document's maps are walked.
// Faults come from the cluster lists alone. Line fields keep their defaults, since an archive has
// no source lines.
bool ReadKbDocument(const CZenkorDoc& doc, const std::string& strFile, CKbSource& source,
                    std::vector<CSourceError>& listErrors) {
    const std::size_t nBefore = listErrors.size();
    // Starts from an empty model, so nothing of an earlier read remains. m_strText stays at its
    // default, as there is no YAML text behind an archive.
    source = CKbSource{};
    source.m_strFile = strFile;
    source.m_nHeader1 = doc.m_nHeader1;
    source.m_nHeader2 = doc.m_nHeader2;

    for (const auto& [strKey, pObject] : doc.m_mapInferences) {
        // An entry that is null or of another class is kept here: its key becomes the name and it
        // gets no clusters. Concepts, properties, clusters and rules are dropped in the same case.
        const auto* pInference = dynamic_cast<const CInference*>(pObject);
        CSourceInference inference;
        inference.m_strKey = Dec(strKey);
        inference.m_strName = pInference ? Dec(pInference->m_strName) : inference.m_strKey;
        if (pInference)
            for (const std::string& strCluster : pInference->m_listClusters)
                inference.m_listClusters.push_back(Dec(strCluster));
        source.m_listInferences.push_back(std::move(inference));
    }

    for (const auto& [strKey, pObject] : doc.m_mapConcepts) {
        const auto* pConcept = dynamic_cast<const CConcept*>(pObject);
        if (!pConcept)
            continue;
        CSourceConcept kbConcept;
        kbConcept.m_strKey = Dec(strKey);
        kbConcept.m_strName = Dec(pConcept->m_strName);
        kbConcept.m_nParentNumber = pConcept->m_nParentNumber;
        kbConcept.m_nNumber = pConcept->m_nNumber;
        kbConcept.m_strCaption = Dec(pConcept->m_strCaption);
        kbConcept.m_strText1 = Dec(pConcept->m_strText1);
        kbConcept.m_strText2 = Dec(pConcept->m_strText2);
        for (const auto& [strPropKey, pPropObject] : pConcept->m_mapProperties) {
            const auto* pProperty = dynamic_cast<const CProperty*>(pPropObject);
            if (!pProperty)
                continue;
            CSourceProperty property;
            property.m_strKey = Dec(strPropKey);
            property.m_strName = Dec(pProperty->m_strName);
            property.m_strCaption = Dec(pProperty->m_strCaption);
            property.m_strPrompt = Dec(pProperty->m_strPrompt);
            property.m_strText1 = Dec(pProperty->m_strText1);
            property.m_strType = Dec(pProperty->GetType());
            property.m_strDefault = Dec(pProperty->m_strDefault);
            property.m_nNumber1 = pProperty->m_nNumber1;
            property.m_nNumber2 = pProperty->m_nNumber2;
            property.m_nNumber3 = pProperty->m_nNumber3;
            property.m_nNumber4 = pProperty->m_nNumber4;
            for (const auto& [strValue, strText] : pProperty->m_mapAllowedValues)
                property.m_listAllowedValues.emplace_back(Dec(strValue), Dec(strText));
            for (const std::string& strSource : pProperty->m_listSources)
                property.m_listSources.push_back(Dec(strSource));
            kbConcept.m_listProperties.push_back(std::move(property));
        }
        source.m_listConcepts.push_back(std::move(kbConcept));
    }

    for (const auto& [strKey, pObject] : doc.m_mapClusters) {
        const auto* pCluster = dynamic_cast<const CCluster*>(pObject);
        if (!pCluster)
            continue;
        CSourceCluster cluster;
        cluster.m_strKey = Dec(strKey);
        cluster.m_strName = Dec(pCluster->m_strName);
        // Leads from a rule's address to its decoded key, so that a list element can be written as
        // a reference. The rule loop has to complete it before read runs.
        std::map<const CObject*, std::string> mapRuleKeys;
        for (const auto& [strRuleKey, pRuleObject] : pCluster->m_mapRules) {
            const auto* pRule = dynamic_cast<const CRule*>(pRuleObject);
            if (!pRule)
                continue;
            CSourceRule rule;
            rule.m_strKey = Dec(strRuleKey);
            rule.m_strName = Dec(pRule->m_strName);
            rule.m_strCondition = Dec(pRule->GetCondition());
            rule.m_strAction = Dec(pRule->GetAction());
            rule.m_nNumber = pRule->m_nNumber;
            // Has to come before the move below, which empties rule of its texts. If one object
            // stood under two keys, emplace would keep the first, and list entries would use that
            // one.
            mapRuleKeys.emplace(pRule, rule.m_strKey);
            cluster.m_listRules.push_back(std::move(rule));
        }
        // Tests each element in turn for null, a rule of this cluster, and a value; what is left
        // is a fault. A rule of another cluster is not found by its address and so is not written
        // as a rule.
        auto read = [&](const CObList& list, std::vector<CSourceListItem>& listOut,
                        const char* pszList) {
            for (const CObject* pItem : list) {
                CSourceListItem item;
                if (!pItem) {
                    item.m_kind = CSourceListItem::Kind::Null;
                } else if (auto it = mapRuleKeys.find(pItem); it != mapRuleKeys.end()) {
                    item.m_kind = CSourceListItem::Kind::Rule;
                    item.m_strText = it->second;
                } else if (const auto* pValue = dynamic_cast<const CValue*>(pItem)) {
                    item.m_kind = CSourceListItem::Kind::Value;
                    item.m_strText = Dec(pValue->GetText());
                } else {
                    const CRuntimeClass* pClass = pItem->GetRuntimeClass();
                    listErrors.push_back({strFile, 0,
                                          "cluster \"" + cluster.m_strKey + "\" " + pszList +
                                              ": an object of "
                                              "class " +
                                              (pClass ? pClass->m_lpszClassName : "?") +
                                              " cannot be written in the source form"});
                    continue;
                }
                listOut.push_back(std::move(item));
            }
        };
        read(pCluster->m_list1, cluster.m_list1, "list1");
        read(pCluster->m_list2, cluster.m_list2, "list2");
        source.m_listClusters.push_back(std::move(cluster));
    }

    for (const auto& [strKey, pObject] : doc.m_mapImages) {
        const auto* pImages = dynamic_cast<const CImageOb*>(pObject);
        CSourceImages images;
        // As with inferences, an entry with an unexpected object is kept, here without files.
        images.m_strKey = Dec(strKey);
        if (pImages)
            for (const std::string& str : pImages->m_listStrings)
                images.m_listFiles.push_back(Dec(str));
        source.m_listImages.push_back(std::move(images));
    }
    return listErrors.size() == nBefore;
}

// Cannot fail: what does not fit the model is left empty or passed over, and listErrors is not
// touched.
bool ReadWmDocument(const CDoc2& doc, const std::string& strFile, CWmSource& source,
                    std::vector<CSourceError>& listErrors) {
    (void)listErrors;
    source = CWmSource{};
    source.m_strFile = strFile;
    for (const auto& [strKey, pObject] : doc.m_mapMemories) {
        const auto* pMemory = dynamic_cast<const CWMemory*>(pObject);
        CSourceMemory memory;
        memory.m_strKey = Dec(strKey);
        memory.m_strName = pMemory ? Dec(pMemory->m_strName) : memory.m_strKey;
        // A memory without a slot map gives no slots, and so does an object of another class,
        // which still keeps its key and takes it as its name.
        if (pMemory && pMemory->m_pSlots)
            for (const auto& [strSlot, pListObject] : *pMemory->m_pSlots) {
                CSourceSlot slot;
                slot.m_strKey = Dec(strSlot);
                // A slot whose object is not a CValueList is kept with no values. Null elements
                // are passed over and later ones move up: three elements with a null in the middle
                // give two texts.
                if (const auto* pList = dynamic_cast<const CValueList*>(pListObject))
                    for (std::size_t i = 0; i < pList->GetSize(); ++i)
                        if (const CValue* pValue = pList->GetValue(i))
                            slot.m_listValues.push_back(Dec(pValue->GetText()));
                memory.m_listSlots.push_back(std::move(slot));
            }
        source.m_listMemories.push_back(std::move(memory));
    }
    return true;
}
