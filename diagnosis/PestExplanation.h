#pragma once

#include <array>
#include <string>
#include <vector>

class CConclusionRecorder;
class CZenkorDoc;

// Why a pest is listed, in the grower's words (Windows-1256): built from what
// the last re-evaluation recorded and from the "Confirm" rules as they stand,
// without running an inference or changing working memory or m_mapAskable.
struct CPestExplanation {
    // One line per rule that concluded the pest: the recorded symptoms its
    // condition met, and in words any condition the grower did not record.
    std::vector<std::string> listReasons;
    // The further signs the "Confirm" rules for the pest ask about: in the
    // prediction phase those still open (what the confirmation phase will
    // offer); in the confirmation phase each marked as seen or not yet.
    std::vector<std::string> listSigns;
};

// A recorded symptom as the grid shows it: element, property, phenomenon.
using CSymptomRow = std::array<std::string, 3>;

// strProperty is "suspected" or "confirmed" of the concept "disorders";
// bConfirmationPhase chooses the form of the signs.
CPestExplanation ExplainPest(CZenkorDoc& doc, const CConclusionRecorder& recorder,
                             const std::string& strProperty, const std::string& strPest,
                             const std::vector<CSymptomRow>& listSymptoms, bool bConfirmationPhase);
