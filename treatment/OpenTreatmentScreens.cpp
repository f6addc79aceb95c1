#include "treatment/OpenTreatmentScreens.h"

// PLACEHOLDER until the treatment screens land on this branch.
void OpenTreatmentScreens(CZenkorDoc&) {}
