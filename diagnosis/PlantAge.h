#pragma once

#include <optional>
#include <string_view>

class CZenkorDoc;

// The plant's age as the diagnosis reads it: the first value that
// GetValues("plant", "age") gives, read as a decimal integer; nothing when the
// slot (and its default) gives no value.
std::optional<int> ReadPlantAge(CZenkorDoc& doc);

// Optional leading blanks and sign, then digits up to the first other
// character, as atoi does; 0 when the text does not begin with a number.
// Values beyond the int range are clamped to it.
int LeadingInteger(std::string_view strText);
