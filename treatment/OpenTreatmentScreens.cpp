#include "treatment/OpenTreatmentScreens.h"

#include <string>

#include "engine/WorkingMemoryOps.h"
#include "treatment/AlternativesDlg.h"
#include "treatment/CountMaterials.h"
#include "treatment/TreatmentDlg.h"
#include "treatment/TreatmentSlots.h"

void OpenTreatmentScreens(CZenkorDoc& doc) {
    // Only confirmed diseases: a disease nobody confirmed may still hold a
    // material in its "Treated_By" slot, and it must not reach the programme.
    bool bChoiceNeeded = false;
    for (const std::string& strDisease : SlotValues(FindSlot(doc, kConfirmedSlot.strKey))) {
        if (CountMaterials(doc, strDisease) > 1) {
            bChoiceNeeded = true;
        }
    }
    if (bChoiceNeeded) {
        CAlternativesDlg dlgAlternatives;
        dlgAlternatives.m_pDoc = &doc;
        dlgAlternatives.DoModal();
    }
    // However the alternatives closed, the programme follows.
    CTreatmentDlg dlgTreatment;
    dlgTreatment.m_pDoc = &doc;
    dlgTreatment.DoModal();
}
