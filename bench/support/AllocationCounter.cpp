/*
 * Puts counting versions of malloc, calloc and realloc in front of glibc's own; all three raise
 * one shared counter, which AllocationCount reads.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

extern "C" {
// Needed under these names because calling malloc inside its replacement would recurse without
// end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

namespace {
std::atomic<std::uint64_t> g_nAllocations{0};
}

std::uint64_t AllocationCount() {
    return g_nAllocations.load(std::memory_order_relaxed);
}

// Interposed for the whole process; the C library does the work.
extern "C" void* malloc(std::size_t size) {
    // Counted before the call, so a request that fails counts too.
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t n, std::size_t size) {
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, std::size_t size) {
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
