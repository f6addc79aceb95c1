#pragma once

#include <cstdint>
#include <vector>

// The stored form of a generated knowledge base of about the size of a large real one:
// 20,000 concepts with 5 properties of 10 allowed values each, and 20,000 rules in
// 200 clusters, with Arabic captions, prompts and values.
std::vector<std::uint8_t> GenerateLargeKb();
