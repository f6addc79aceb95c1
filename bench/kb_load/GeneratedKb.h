#pragma once

#include <cstdint>
#include <vector>

// The stored form of a generated knowledge base of about the size of a large real one:
// 20,000 concepts with 5 properties of 10 allowed values each, and 20,000 rules in
// 200 clusters, with Arabic captions, prompts and values.
// The objects are built in `doc`, which the caller keeps or drops.
class CZenkorDoc;
std::vector<std::uint8_t> GenerateLargeKb(CZenkorDoc& doc);
