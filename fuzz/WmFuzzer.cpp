// Opens a working-memory file from arbitrary bytes, with the same promises as the
// knowledge-base fuzzer: a failed open leaves an empty document with the format
// message; a successful one stores, and the stored form opens again and comes back
// after two round trips.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/AllocationMeter.h"
#include "fuzz/FuzzCheck.h"
#include "kb/Doc2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::span<const std::uint8_t> bytes(pData, nSize);
    CDoc2 doc;
    bool bOpened = false;
    {
        // The same bound as for a knowledge base (see KbFuzzer.cpp).
        CAllocationMeter meter;
        bOpened = doc.OpenFromBytes(bytes, "fuzz_WM.KB");
        FUZZ_CHECK(meter.GetPeak() <= 128 * nSize + (8 << 20));
    }
    if (!bOpened) {
        FUZZ_CHECK(doc.GetOpenFailure() == EOpenFailure::BadFormat ||
                   doc.GetOpenFailure() == EOpenFailure::ReadFailed);
        FUZZ_CHECK(doc.GetObjectPool().IsEmpty());
        FUZZ_CHECK(doc.m_mapMemories.IsEmpty());
        return 0;
    }
    // Loading puts each key at the front of its bucket's chain and storing writes the
    // chains front to back, so one round trip reverses every chain: the stored form
    // comes back after two.
    std::vector<std::uint8_t> stored = doc.StoreToBytes();
    CDoc2 once;
    FUZZ_CHECK(once.OpenFromBytes(stored, "fuzz_WM.KB"));
    CDoc2 twice;
    FUZZ_CHECK(twice.OpenFromBytes(once.StoreToBytes(), "fuzz_WM.KB"));
    FUZZ_CHECK(twice.StoreToBytes() == stored);
    return 0;
}
