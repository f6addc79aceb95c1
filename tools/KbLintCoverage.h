#pragma once

#include <cstddef>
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

// A pest without materials passes when one of its pieces of advice says that nothing
// cures it: the advice that begins with this text.
inline constexpr const char* kNoCureAdvice = "لا علاج";

// A material whose waiting period ("فترة الأمان N") is longer than this many days, while
// green beans are picked every few days...
inline constexpr int kLongWaitingDays = 3;
// ...must say so in its method, unless every rule that offers it tests the plant's age.
inline constexpr const char* kHarvestLine = "لا تستخدم بعد بدء الجمع";
void LintWaitingPeriods(const CKbSource& source, std::vector<CLintFinding>& listFindings);

// A pest treated by a material that names a resistance group (a fungicide, insecticide or
// acaricide: "FRAC" or "IRAC" in its method) must be advised how to handle it safely: one
// of its pieces of advice begins with this text.
inline constexpr const char* kSafetyAdvice = "للسلامة";
void LintSafetyAdvice(const CKbSource& source, std::vector<CLintFinding>& listFindings);

// A sign the diagnosis lists (a value the grower may pick, or one a confirming rule
// compares) longer than this many characters is cut or wrapped in the lists and the grid.
inline constexpr std::size_t kMaxSignLength = 45;
void LintSignLengths(const CKbSource& source, std::vector<CLintFinding>& listFindings);

// Two materials where one caption begins with the other: the alternatives screen refuses
// the shorter once the longer is chosen.
void LintMaterialPrefixes(const CKbSource& source, std::vector<CLintFinding>& listFindings);
