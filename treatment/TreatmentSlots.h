#pragma once

#include <string>
#include <string_view>
#include <vector>

class CConcept;
class CValueList;
class CZenkorDoc;

// The working-memory slots the treatment screens exchange. Every value is a
// caption (or an advice text); a caption leads through the caption index to
// its concept, whose name forms the keys of the concept's own slots.
inline constexpr std::string_view kConfirmedSlot = "disorders-confirmed";
inline constexpr std::string_view kChosenMaterialsSlot = "Pesticide-PesticiedsName";
inline constexpr std::string_view kAdviceSlot = "Advices-Value";
inline constexpr std::string_view kAdviceDisordersSlot = "Advices-AssociatedDisorder";

// A disease's materials and a material's diseases, as the inferences leave them.
inline constexpr std::string_view kTreatedBy = "Treated_By";
inline constexpr std::string_view kTreatDisorder = "Treat_Disorder";

// The concept with this caption in the caption index, or null.
CConcept* FindConceptByCaption(const CZenkorDoc& doc, std::string_view strCaption);

// The slot concept name + "-" + strProperty of the concept with this caption;
// null when the caption or the slot is missing.
const CValueList* FindCaptionSlot(const CZenkorDoc& doc, std::string_view strCaption,
                                  std::string_view strProperty);

// A copy of the slot's values in slot order; empty when the slot is missing.
// A copy, so that the caller may change working memory while it walks them.
std::vector<std::string> SlotValues(const CValueList* pSlot);
