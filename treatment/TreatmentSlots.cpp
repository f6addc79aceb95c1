/*
 * Leads from a caption to a concept and from there to that concept's slots in working memory. A
 * miss at either step becomes null, and SlotValues turns null into an empty list, so callers can
 * chain the calls without checks between them.
 */
#include "treatment/TreatmentSlots.h"

#include <string>

#include "engine/WorkingMemoryOps.h"
#include "kb/Concept.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

CConcept* FindConceptByCaption(const CZenkorDoc& doc, std::string_view strCaption) {
    CConcept* pConcept = nullptr;
    doc.m_mapByCaption.Lookup(strCaption, pConcept);
    return pConcept;
}

const CValueList* FindCaptionSlot(const CZenkorDoc& doc, std::string_view strCaption,
                                  std::string_view strProperty) {
    const CConcept* pConcept = FindConceptByCaption(doc, strCaption);
    if (pConcept == nullptr) {
        return nullptr;
    }
    // Slot keys use the concept's name, not its caption: name "N" and property "P" give "N-P".
    std::string strKey = pConcept->m_strName;
    strKey += '-';
    strKey += strProperty;
    return FindSlot(doc, strKey);
}

std::vector<std::string> SlotValues(const CValueList* pSlot) {
    std::vector<std::string> listValues;
    if (pSlot != nullptr) {
        listValues.reserve(pSlot->GetSize());
        for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
            listValues.push_back(pSlot->GetValue(n)->GetText());
        }
    }
    return listValues;
}
