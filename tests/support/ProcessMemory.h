#pragma once

// What the tests of memory growth read of the process they run in.
#include <cstddef>
#include <cstdio>
#include <unistd.h>

namespace Fixture {

// Sanitizers hold freed memory back on purpose and slow every step: there a
// test of growth takes fewer steps and does not compare resident memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The process's resident memory in bytes; 0 where the system does not tell.
inline std::size_t ResidentBytes() {
    std::FILE* pFile = std::fopen("/proc/self/statm", "r");
    if (pFile == nullptr)
        return 0;
    unsigned long nSize = 0;
    unsigned long nResident = 0;
    const int nRead = std::fscanf(pFile, "%lu %lu", &nSize, &nResident);
    std::fclose(pFile);
    return nRead == 2 ? nResident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace Fixture
