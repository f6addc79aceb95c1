#include "treatment/TreatmentPreparation.h"

#include "engine/Engine.h"
#include "engine/SystemNames.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/ZenkorDoc.h"
#include "treatment/TreatmentSlots.h"

namespace {

// Removes the treatment slots of every concept whose caption is an allowed
// value of the slot's property; a missing concept or property removes nothing.
void RemoveTreatmentSlotsOf(CZenkorDoc& doc, const CSystemSlot& slot) {
    CConcept* pConcept = nullptr;
    CProperty* pProperty = nullptr;
    if (!doc.m_mapConcepts.Lookup(slot.strConcept, pConcept) ||
        !pConcept->m_mapProperties.Lookup(slot.strProperty, pProperty)) {
        return;
    }
    for (const auto& [strKey, strText] : pProperty->m_mapAllowedValues) {
        if (const CConcept* pTreated = FindConceptByCaption(doc, strKey)) {
            RemoveValues(doc, pTreated->m_strName, kTreatedBy);
            RemoveValues(doc, pTreated->m_strName, kTreatDisorder);
        }
    }
}

}  // namespace

void PrepareTreatment(CZenkorDoc& doc, ETreatmentReset reset) {
    switch (reset) {
        case ETreatmentReset::RemoveKnownSlots:
            RemoveTreatmentSlotsOf(doc, kConfirmedSlot);
            RemoveTreatmentSlotsOf(doc, kBeanSpiderTreatedBySlot);
            RemoveValues(doc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty);
            RemoveValues(doc, kAdviceSlot.strConcept, kAdviceSlot.strProperty);
            break;
        case ETreatmentReset::EmptyMatchingSlots:
            RemoveValues(doc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty);
            RemoveValues(doc, kAdviceSlot.strConcept, kAdviceSlot.strProperty);
            // "Treat" also takes in "Treat_Disorder", and any property whose name
            // begins so.
            RemoveValuesMatching(doc, "", kTreatedBy);
            RemoveValuesMatching(doc, "", kInferenceTreat);
            break;
    }
    RunInference(doc, kInferenceTreatedBy);
    RunInference(doc, kInferenceTreat);
    RunInference(doc, kInferenceRecommend);
}
