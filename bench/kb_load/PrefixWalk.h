#pragma once

#include <cstdint>
#include <span>

// The floor for loading: walks a knowledge-base file's length prefixes, counts, tags and
// class records, in the stored forms, without making anything. Returns the number of
// texts walked, or -1 when the bytes do not hold a whole file.
long WalkPrefixes(std::span<const std::uint8_t> bytes);
