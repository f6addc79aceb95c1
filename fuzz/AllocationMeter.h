#pragma once

#include <cstddef>

// The hooks come with a sanitizer's allocator, and their header with clang's.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FULBEX_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FULBEX_FUZZ_ASAN 1
#endif
#if defined(FULBEX_FUZZ_ASAN) && __has_include(<sanitizer/allocator_interface.h>)
#define FULBEX_FUZZ_HOOKS 1
#endif

#if defined(FULBEX_FUZZ_HOOKS)
#include <sanitizer/allocator_interface.h>

// The most heap an operation held at once, through the sanitizer's allocation hooks.
// libFuzzer's -malloc_limit_mb only sees single blocks; this sees many moderate ones
// that add up (room made for counts that each pass their check, for instance).
class CAllocationMeter {
  public:
    CAllocationMeter() {
        static const bool bInstalled =
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
        (void)bInstalled;
        s_nLive = 0;
        s_nPeak = 0;
        s_bOn = true;
    }
    ~CAllocationMeter() { s_bOn = false; }
    CAllocationMeter(const CAllocationMeter&) = delete;
    CAllocationMeter& operator=(const CAllocationMeter&) = delete;

    // Bytes held at the peak beyond what was held when the meter started.
    std::size_t GetPeak() const { return s_nPeak; }

  private:
    static void OnMalloc(const volatile void*, std::size_t nSize) {
        if (!s_bOn)
            return;
        s_nLive += static_cast<long long>(nSize);
        if (s_nLive > 0 && static_cast<std::size_t>(s_nLive) > s_nPeak)
            s_nPeak = static_cast<std::size_t>(s_nLive);
    }
    static void OnFree(const volatile void* p) {
        if (s_bOn && p != nullptr)
            s_nLive -=
                static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
    }

    // Blocks made before the meter started and freed while it runs make s_nLive go
    // below zero; that is fine, the peak only counts what is held on top.
    static inline long long s_nLive = 0;
    static inline std::size_t s_nPeak = 0;
    static inline bool s_bOn = false;
};
#else
// Without a sanitizer's allocator and its header (the replay of the corpora in the test
// builds) there are no hooks to count with: nothing is measured.
class CAllocationMeter {
  public:
    std::size_t GetPeak() const { return 0; }
};
#endif
