#pragma once

class CZenkorDoc;

// The hand-over into the treatment screens, for both entrances (the disease
// selection screen and the diagnosis's treatment table), once the caller has
// prepared working memory with PrepareTreatment (TreatmentPreparation.h).
// Every confirmed disease with a single material gets it in
// "Pesticide-PesticiedsName"; the alternative materials screen opens when some
// disease has more than one; then the treatment programme screen opens,
// however the first one was closed.
void OpenTreatmentScreens(CZenkorDoc& doc);
