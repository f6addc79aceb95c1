#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/SystemNames.h"

class CConcept;
class CValueList;
class CZenkorDoc;

// The treatment screens exchange the slots of engine/SystemNames.h. Every
// value is a caption (or an advice text); a caption leads through the caption
// index to its concept, whose name forms the keys of the concept's own slots.

// The concept with this caption in the caption index, or null.
CConcept* FindConceptByCaption(const CZenkorDoc& doc, std::string_view strCaption);

// The slot concept name + "-" + strProperty of the concept with this caption;
// null when the caption or the slot is missing.
const CValueList* FindCaptionSlot(const CZenkorDoc& doc, std::string_view strCaption,
                                  std::string_view strProperty);

// A copy of the slot's values in slot order; empty when the slot is missing.
// A copy, so that the caller may change working memory while it walks them.
std::vector<std::string> SlotValues(const CValueList* pSlot);
