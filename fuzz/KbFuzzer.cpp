// Opens a knowledge-base file from arbitrary bytes.
//
// Beyond "no crash, no hang, no unchecked allocation" it checks what the document
// promises: a failed open leaves nothing from the file and says "Unexpected file
// format." or "Failed to open document."; a successful one can be stored, what is
// stored opens again and, two round trips on, stores to the same bytes; the indexes
// built after an open (captions, working memory) work on whatever was read.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/AllocationMeter.h"
#include "fuzz/FuzzCheck.h"
#include "kb/ZenkorDoc.h"

namespace {

// What an open may hold at its peak: the objects it makes cost a few dozen times their
// smallest stored form (a 4-byte map object is a 150-byte map, its pool and table
// entries), and the room made up front for collections is capped per nesting level.
constexpr std::size_t kMaxBytesPerByte = 128;
constexpr std::size_t kMaxFixedBytes = 8 << 20;

void CheckEmpty(const CZenkorDoc& doc) {
    FUZZ_CHECK(doc.GetObjectPool().IsEmpty());
    FUZZ_CHECK(doc.m_mapConcepts.IsEmpty());
    FUZZ_CHECK(doc.m_mapClusters.IsEmpty());
    FUZZ_CHECK(doc.m_mapInferences.IsEmpty());
    FUZZ_CHECK(doc.m_mapImages.IsEmpty());
    FUZZ_CHECK(doc.m_mapByCaption.IsEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::span<const std::uint8_t> bytes(pData, nSize);
    CZenkorDoc doc;
    bool bOpened = false;
    {
        CAllocationMeter meter;
        bOpened = doc.OpenFromBytes(bytes, "fuzz.KB");
        FUZZ_CHECK(meter.GetPeak() <= kMaxBytesPerByte * nSize + kMaxFixedBytes);
    }
    if (!bOpened) {
        FUZZ_CHECK(doc.GetOpenFailure() == EOpenFailure::BadFormat ||
                   doc.GetOpenFailure() == EOpenFailure::ReadFailed);
        CheckEmpty(doc);
        return 0;
    }
    FUZZ_CHECK(doc.GetOpenFailure() == EOpenFailure::None);

    // Loading puts each key at the front of its bucket's chain and storing writes the
    // chains front to back, so one round trip reverses every chain: the stored form
    // comes back after two.
    std::vector<std::uint8_t> stored = doc.StoreToBytes();
    CZenkorDoc once;
    FUZZ_CHECK(once.OpenFromBytes(stored, "fuzz.KB"));
    CZenkorDoc twice;
    FUZZ_CHECK(twice.OpenFromBytes(once.StoreToBytes(), "fuzz.KB"));
    FUZZ_CHECK(twice.StoreToBytes() == stored);

    doc.BuildCaptionIndex();
    doc.NewWorkingMemory();
    doc.DeleteContents();
    CheckEmpty(doc);
    return 0;
}
