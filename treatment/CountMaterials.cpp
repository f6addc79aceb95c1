/*
 * Counts the materials listed for a disease and, when there is exactly one, stores it as chosen on
 * the way, so even a caller that wants only the number changes working memory.
 */
#include "treatment/CountMaterials.h"

#include <string>

#include "engine/WorkingMemoryOps.h"
#include "kb/PropertyTypes.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "treatment/TreatmentSlots.h"

std::size_t CountMaterials(CZenkorDoc& doc, std::string_view strDiseaseCaption) {
    const CValueList* pMaterials = FindCaptionSlot(doc, strDiseaseCaption, kTreatedBy);
    if (pMaterials == nullptr) {
        return 0;
    }
    if (pMaterials->GetSize() == 1) {
        StoreValue(doc, kChosenMaterialsSlot.strConcept, kChosenMaterialsSlot.strProperty,
                   kTypeMultiValue, pMaterials->GetValue(0)->GetText(), EMultiValueRepeat::Skip);
    }
    return pMaterials->GetSize();
}
