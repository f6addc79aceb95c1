#pragma once

#include <cstdint>

// Counts every malloc, calloc and realloc the process makes (operator new
// included, and the allocations of shared libraries), so that a benchmark
// can report heap allocations per iteration.
std::uint64_t AllocationCount();
