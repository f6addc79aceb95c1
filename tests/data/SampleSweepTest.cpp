// Damage swept over the sample's archives: cut at every byte, and bytes flipped to 0x00
// and to their complement (every byte of the first 4 KiB and a seeded sample of the rest).
// An open either succeeds or fails with one of the documented messages and holds nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <vector>

#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadSample(const char* pszPath) {
    std::ifstream in(pszPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct CSample {
    const char* pszName;
    const char* pszPath;
    bool bWm;
};

const CSample kSamples[] = {
    {"Fulbex.KB", FULBEX_RUN_DIR "/Fulbex.KB", false},
    {"Fulbex_WM.KB", FULBEX_RUN_DIR "/Fulbex_WM.KB", true},
};

// One open of the bytes in a fresh document: None, or the failure's kind (the document
// then holds nothing).
template <class TDoc>
EOpenFailure Open(std::span<const std::uint8_t> bytes) {
    TDoc doc;
    if (doc.OpenFromBytes(bytes, "Fulbex.KB"))
        return EOpenFailure::None;
    EXPECT_TRUE(doc.GetObjectPool().IsEmpty());
    EXPECT_EQ(doc.GetOpenMessage(), CDocument::MessageFor(doc.GetOpenFailure(), "Fulbex.KB"));
    return doc.GetOpenFailure();
}

EOpenFailure Open(const CSample& sample, std::span<const std::uint8_t> bytes) {
    return sample.bWm ? Open<CDoc2>(bytes) : Open<CZenkorDoc>(bytes);
}

// The offsets a flip sweep visits: all of the first 4 KiB, then a fixed sample of the rest.
std::vector<std::size_t> FlipOffsets(std::size_t nSize) {
    constexpr std::size_t kWhole = 4096;
    constexpr std::size_t kSampled = 4096;
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::min(nSize, kWhole); ++i) offsets.push_back(i);
    if (nSize > kWhole) {
        std::mt19937 random(20261218);
        std::uniform_int_distribution<std::size_t> offset(kWhole, nSize - 1);
        for (std::size_t i = 0; i < kSampled; ++i) offsets.push_back(offset(random));
    }
    return offsets;
}

}  // namespace

// Every cut, in shards of every kShards-th offset, so that the sweep spreads over cores.
constexpr std::size_t kShards = 4;
class SampleTruncation : public testing::TestWithParam<std::size_t> {};

TEST_P(SampleTruncation, EveryCutIsAnUnexpectedFormat) {
    const std::size_t nShard = GetParam();
    for (const CSample& sample : kSamples) {
        SCOPED_TRACE(sample.pszName);
        const Bytes bytes = ReadSample(sample.pszPath);
        ASSERT_GT(bytes.size(), 16u);
        if (nShard == 0) {
            EXPECT_EQ(Open(sample, bytes), EOpenFailure::None);
            // Cut at 0 is the empty file, which opens as an empty document.
            EXPECT_EQ(Open(sample, {}), EOpenFailure::None);
        }
        std::size_t nOther = 0;
        for (std::size_t n = nShard == 0 ? kShards : nShard; n < bytes.size(); n += kShards)
            if (Open(sample, std::span(bytes).first(n)) != EOpenFailure::BadFormat && ++nOther < 5)
                ADD_FAILURE() << "cut at " << n << " did not give \"Unexpected file format.\"";
        EXPECT_EQ(nOther, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, SampleTruncation, testing::Range(std::size_t(0), kShards));

TEST(SampleSweep, FlippedBytesOpenOrFailWithADocumentedMessage) {
    for (const CSample& sample : kSamples) {
        SCOPED_TRACE(sample.pszName);
        Bytes bytes = ReadSample(sample.pszPath);
        ASSERT_GT(bytes.size(), 16u);
        std::size_t nOpened = 0, nFailed = 0, nOther = 0;
        for (std::size_t nAt : FlipOffsets(bytes.size())) {
            const std::uint8_t original = bytes[nAt];
            for (std::uint8_t damaged : {std::uint8_t(0), std::uint8_t(~original)}) {
                if (damaged == original)
                    continue;
                bytes[nAt] = damaged;
                const EOpenFailure kind = Open(sample, bytes);
                if (kind == EOpenFailure::None)
                    ++nOpened;
                else if (kind == EOpenFailure::BadFormat || kind == EOpenFailure::ReadFailed)
                    ++nFailed;
                else if (++nOther < 5)
                    ADD_FAILURE() << "byte " << nAt << " set to " << int(damaged) << ": "
                                  << CDocument::MessageFor(kind, "Fulbex.KB");
            }
            bytes[nAt] = original;
        }
        EXPECT_EQ(nOther, 0u);
        // Both outcomes occur: texts' characters flip harmlessly, counts and tags do not.
        EXPECT_GT(nOpened, 0u);
        EXPECT_GT(nFailed, 0u);
    }
}

// The empty file itself, through the file open.
TEST(SampleSweep, AnEmptyFileOpensEmpty) {
    const std::string strPath = testing::TempDir() + "/sweep-empty.KB";
    std::ofstream(strPath, std::ios::binary | std::ios::trunc).close();
    CZenkorDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(strPath)) << doc.GetOpenMessage();
    EXPECT_TRUE(doc.GetObjectPool().IsEmpty());
    CDoc2 memories;
    EXPECT_TRUE(memories.OnOpenDocument(strPath)) << memories.GetOpenMessage();
    std::remove(strPath.c_str());
}
