// What an open of a damaged file may cost in memory. Its own test program, because it
// counts every allocation of the process through a replaced operator new.
#include <gtest/gtest.h>

#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "KbFixture.h"

namespace {

std::atomic<std::size_t> g_nLive{0};
std::atomic<std::size_t> g_nPeak{0};

}  // namespace

// Out of line, so that the compiler never pairs a free with a new it has inlined.
[[gnu::noinline]] void* operator new(std::size_t nSize) {
    void* p = std::malloc(nSize == 0 ? 1 : nSize);
    if (p == nullptr)
        throw std::bad_alloc();
    std::size_t nLive = g_nLive += malloc_usable_size(p);
    std::size_t nPeak = g_nPeak.load();
    while (nLive > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nLive)) {
    }
    return p;
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (p == nullptr)
        return;
    g_nLive -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace Fixture;

constexpr std::size_t kPadding = 1 << 20;
constexpr int kLevels = 90;  // below the archive's nesting limit

// A cluster whose object list holds a collection that holds a collection ... kLevels
// deep, each claiming as many elements as the padding at the end could hold.
Bytes NestedClaims(const std::string& strClass, std::size_t nMinElementBytes) {
    CByteWriter w;
    w.Dword(1).Dword(2).Count(0).Count(0);
    w.Count(1).Text("c").NewClass("CCluster").Text("").Count(1);  // classes 1, object 2
    for (int i = 0; i < kLevels; ++i) {
        if (i == 0)
            w.NewClass(strClass);  // class 3
        else
            w.Word(0x8003);
        w.Count(static_cast<std::uint32_t>(kPadding / nMinElementBytes));
        if (strClass == "CMapStringToOb")
            w.Text("k");
    }
    w.Raw(Bytes(kPadding, 0));
    return w.GetBytes();
}

struct CClaimCase {
    const char* pszClass;
    std::size_t nMinElementBytes;  // a key byte and a tag word, or a tag word
};
void PrintTo(const CClaimCase& c, std::ostream* pOut) {
    *pOut << c.pszClass;
}

class LoadMemory : public testing::TestWithParam<CClaimCase> {};

// Every count is checked against the bytes that remain, but nested collections all
// check against the same bytes: room made up front for each would add up to the nesting
// depth times the file. An open must cost a small multiple of the file.
TEST_P(LoadMemory, NestedCountsDoNotMultiplyTheRoomMadeForThem) {
    Bytes bytes = NestedClaims(GetParam().pszClass, GetParam().nMinElementBytes);
    std::size_t nBefore = g_nLive.load();
    g_nPeak = nBefore;
    std::unique_ptr<CZenkorDoc> pDoc = OpenKb(bytes);
    std::size_t nPeak = g_nPeak.load() - nBefore;

    EXPECT_EQ(pDoc->GetOpenFailure(), EOpenFailure::BadFormat);
    EXPECT_EQ(pDoc->GetOpenMessage(), "Unexpected file format.");
    EXPECT_LT(nPeak, 32 * bytes.size())
        << "peak " << nPeak << " bytes for a file of " << bytes.size();
}

INSTANTIATE_TEST_SUITE_P(Collections, LoadMemory,
                         testing::Values(CClaimCase{"CMapStringToOb", 3}, CClaimCase{"CObArray", 2},
                                         CClaimCase{"CObList", 2}),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszClass); });

}  // namespace
