#pragma once

#include <vector>

#include "KbLint.h"
#include "KbSource.h"

// Checks of what a consultation can reach, each on its own so that it can move with the
// reader it needs: every pest the prediction names can still be confirmed however the
// grower recorded its symptoms, every phenomenon offered leads somewhere, and every pest
// the screens can list has materials, advice and a picture a young plant may show.

// A pest whose confirming rules test only what the prediction phase offers: once the
// grower has recorded all of it, the confirmation phase has nothing left to offer.
void LintConfirmationDeadEnds(const CKbSource& source, std::vector<CLintFinding>& listFindings);

// A value the grower may pick that no rule condition reads.
void LintUnreadPhenomena(const CKbSource& source, std::vector<CLintFinding>& listFindings);

// A pest without materials, without advice, or without a picture allowed while the plant
// is young although it can be expected then.
void LintPestCoverage(const CKbSource& source, std::vector<CLintFinding>& listFindings);

// Two materials where one caption begins with the other: the alternatives screen refuses
// the shorter once the longer is chosen.
void LintMaterialPrefixes(const CKbSource& source, std::vector<CLintFinding>& listFindings);
