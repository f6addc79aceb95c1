#pragma once

#include <array>
#include <functional>
#include <string_view>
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

// Whether the screen offers an element (by caption) at the plant's age.
using CElementOffered = std::function<bool(std::string_view strCaption)>;

// strProperty is "suspected" or "confirmed" of the concept "disorders";
// bConfirmationPhase chooses the form of the signs. A sign still open whose
// element the screen would not offer (isOffered false) is left out: the
// confirmation phase never asks about it.
CPestExplanation ExplainPest(CZenkorDoc& doc, const CConclusionRecorder& recorder,
                             const std::string& strProperty, const std::string& strPest,
                             const std::vector<CSymptomRow>& listSymptoms, bool bConfirmationPhase,
                             const CElementOffered& isOffered = {});
