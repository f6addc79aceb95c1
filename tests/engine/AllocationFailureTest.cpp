// Memory that runs out in the middle: allocation number N fails (once, or from N on) while
// a knowledge base or a working-memory file is opened, and while an inference runs. Its own
// test program, because it replaces the process's operator new.
//
// An open then fails with "Failed to open document.", holds nothing, leaks nothing and the
// next open succeeds; a run fails with std::bad_alloc and leaves a working memory that the
// next run uses as if nothing had happened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>

#include "KbFixture.h"
#include "engine/Firing.h"
#include "engine/InterpreterView.h"
#include "engine/PromptPort.h"
#include "kb/ReportPort.h"
#include "kb/Value.h"
#include "kb/ValueList.h"

namespace {

// The failing allocator's state. Counting only while armed, so that the test framework's
// own allocations never fail.
struct CInjector {
    bool bArmed = false;
    bool bFromOn = false;  // every allocation from N on fails, not only N
    long nFailAt = 0;      // 0: none fails
    long nCount = 0;       // allocations since armed
    long nLiveBlocks = 0;  // blocks held, armed or not
};
CInjector g_injector;

}  // namespace

// Out of line, so that the compiler never pairs a free with a new it has inlined.
[[gnu::noinline]] void* operator new(std::size_t nSize) {
    if (g_injector.bArmed) {
        const long nThis = ++g_injector.nCount;
        if (g_injector.nFailAt != 0 &&
            (nThis == g_injector.nFailAt || (g_injector.bFromOn && nThis > g_injector.nFailAt)))
            throw std::bad_alloc();
    }
    void* p = std::malloc(nSize == 0 ? 1 : nSize);
    if (p == nullptr)
        throw std::bad_alloc();
    ++g_injector.nLiveBlocks;
    return p;
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (p == nullptr)
        return;
    --g_injector.nLiveBlocks;
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace Fixture;

// Arms the injector for its lifetime: allocation nFailAt fails (0: none), and with bFromOn
// every one after it too.
class CFailingAllocations {
  public:
    CFailingAllocations(long nFailAt, bool bFromOn) {
        g_injector.nCount = 0;
        g_injector.nFailAt = nFailAt;
        g_injector.bFromOn = bFromOn;
        g_injector.bArmed = true;
    }
    ~CFailingAllocations() { Disarm(); }
    CFailingAllocations(const CFailingAllocations&) = delete;
    CFailingAllocations& operator=(const CFailingAllocations&) = delete;
    static void Disarm() { g_injector.bArmed = false; }
    long GetCount() const { return g_injector.nCount; }
};

// The message box of a real failure comes after the document has released what it read;
// here the report is where memory comes back.
class CRecoveringReportPort : public CCollectingReportPort {
  public:
    void ReportFailure(const std::string& strMessage) override {
        CFailingAllocations::Disarm();
        CCollectingReportPort::ReportFailure(strMessage);
    }
};

Bytes MidSizedKb() {
    CKbBuilder kb;
    FillMidSized(kb);
    return kb.GetBytes();
}

Bytes TwoMemories() {
    CWmBuilder wm;
    CWMemory& first = wm.Memory("first");
    wm.Slot(first, "aphid-leaves", {Fixture::Cp1256Of("القرون"), "curled"});
    wm.Slot(first, "plant-age", {"45"});
    CWMemory& second = wm.Memory(Fixture::Cp1256Of("حالة"));
    wm.Slot(second, "rust-age", {"4"});
    return wm.GetBytes();
}

// Opens the file with allocation N failing, for every N an open makes and both modes.
template <class TDoc>
void SweepOpen(const std::string& strPath) {
    long nAllocations = 0;
    {
        TDoc doc;
        CFailingAllocations counting(0, false);
        ASSERT_TRUE(doc.OnOpenDocument(strPath));
        nAllocations = counting.GetCount();
    }
    ASSERT_GT(nAllocations, 10);
    testing::Test::RecordProperty("allocations", static_cast<int>(nAllocations));
    for (bool bFromOn : {false, true}) {
        for (long n = 1; n <= nAllocations; ++n) {
            SCOPED_TRACE(testing::Message() << "allocation " << n << (bFromOn ? " on" : ""));
            const long nBlocksBefore = g_injector.nLiveBlocks;
            {
                CRecoveringReportPort port;
                TDoc doc;
                doc.SetReportPort(&port);
                bool bOpened = true;
                {
                    CFailingAllocations failing(n, bFromOn);
                    try {
                        bOpened = doc.OnOpenDocument(strPath);
                    } catch (const std::exception& e) {
                        CFailingAllocations::Disarm();
                        FAIL() << "the open let through " << e.what();
                    }
                }
                ASSERT_FALSE(bOpened);
                ASSERT_EQ(doc.GetOpenFailure(), EOpenFailure::ReadFailed);
                ASSERT_EQ(doc.GetOpenMessage(), "Failed to open document.");
                ASSERT_EQ(port.m_messages, std::vector<std::string>{"Failed to open document."});
                ASSERT_TRUE(doc.GetObjectPool().IsEmpty());
                ASSERT_TRUE(doc.OnOpenDocument(strPath)) << doc.GetOpenMessage();
            }
            ASSERT_EQ(g_injector.nLiveBlocks, nBlocksBefore) << "blocks leaked";
        }
    }
}

}  // namespace

TEST(AllocationFailure, OpeningAKnowledgeBase) {
    CTempDir dir;
    SweepOpen<CZenkorDoc>(dir.Write("Fulbex.KB", MidSizedKb()).string());
}

TEST(AllocationFailure, OpeningAWorkingMemoryFile) {
    CTempDir dir;
    SweepOpen<CDoc2>(dir.Write("Fulbex_WM.KB", TwoMemories()).string());
}

namespace {

// A knowledge base whose run asks twice (a real and an integer), compares, computes and
// concludes, so that a run allocates on every path of the engine.
Bytes AskingKb() {
    CKbBuilder kb;
    CConcept& plant = kb.Concept("plant", "Plant");
    kb.Property(plant, "age", "real").m_strPrompt = "How old?";
    kb.Property(plant, "count", "integer").m_strPrompt = "How many?";
    kb.Property(plant, "weight", "real");
    kb.Property(plant, "stage", "nominal", {"seedling", "flowering"});
    CConcept& disorders = kb.Concept("disorders");
    kb.Property(disorders, "suspected", "Multi-Value");
    CCluster& grow = kb.Cluster("grow");
    kb.Rule(grow, "r1", "$plant.age>30", "@plant.stage=\"flowering\";");
    kb.Rule(grow, "r2", "@plant.stage==\"flowering\" && $plant.count>2",
            "@disorders.suspected=\"aphid\";@disorders.suspected=\"rust\";");
    kb.Rule(grow, "r3", "1==1", "@plant.weight=@plant.age*2+@plant.count;");
    kb.Inference("run", {"grow"});
    return kb.GetBytes();
}

using CSlots = std::map<std::string, std::vector<std::string>>;

// Every slot and its values; walking it also shows that the working memory holds nothing
// broken (no slot without its list).
CSlots SlotsOf(const CZenkorDoc& doc) {
    CSlots slots;
    for (CMapPosition pos = doc.m_pWorkingMemory->GetStartPosition(); pos;) {
        std::string strKey;
        const CValueList* pList = nullptr;
        doc.m_pWorkingMemory->GetNextAssoc(pos, strKey, pList);
        EXPECT_NE(pList, nullptr) << strKey;
        if (pList == nullptr)
            continue;
        std::vector<std::string>& values = slots[strKey];
        for (std::size_t n = 0; n < pList->GetSize(); ++n)
            values.push_back(pList->GetValue(n)->GetText());
    }
    return slots;
}

// Answers by the property asked about, however often and in whatever order it is asked.
class CAnsweringPort : public CPromptPort {
  public:
    std::string AskList(const CPromptRequest&) override { return {}; }
    std::string AskDate(const CPromptRequest&) override { return {}; }
    std::string AskText(const CPromptRequest& request) override {
        return request.strProperty == "age" ? "45" : request.strProperty == "count" ? "3" : "";
    }
};

struct CEngineRun {
    CEngineRun(const Bytes& bytes) {
        doc.OpenFromBytes(bytes, "test.KB");
        doc.AddView(&view);
        view.SetPromptPort(&port);
        view.SetClock(&clock);
        doc.NewWorkingMemory();
    }
    CZenkorDoc doc;
    CInterpreterView view;
    CAnsweringPort port;
    CFixedClock clock{CDateTime{2026, 12, 18, 12, 0, 0}};
};

}  // namespace

TEST(AllocationFailure, RunningAnInference) {
    const Bytes bytes = AskingKb();
    CSlots expected;
    long nAllocations = 0;
    {
        CEngineRun run(bytes);
        CFailingAllocations counting(0, false);
        RunInference(run.doc, "run");
        nAllocations = counting.GetCount();
        CFailingAllocations::Disarm();
        expected = SlotsOf(run.doc);
    }
    ASSERT_EQ(expected["disorders-suspected"], (std::vector<std::string>{"aphid", "rust"}));
    ASSERT_GT(nAllocations, 10);
    testing::Test::RecordProperty("allocations", static_cast<int>(nAllocations));

    for (bool bFromOn : {false, true}) {
        for (long n = 1; n <= nAllocations; ++n) {
            SCOPED_TRACE(testing::Message() << "allocation " << n << (bFromOn ? " on" : ""));
            const long nBlocksBefore = g_injector.nLiveBlocks;
            {
                CEngineRun run(bytes);
                bool bFailed = false;
                {
                    CFailingAllocations failing(n, bFromOn);
                    try {
                        RunInference(run.doc, "run");
                    } catch (const std::bad_alloc&) {
                        bFailed = true;
                    }
                }
                // A failure that the engine absorbed is fine too, as long as what follows is
                // sound; most allocations are not optional and end the run.
                (void)bFailed;
                SlotsOf(run.doc);
                // The same working memory carries on: answers already given stay, the rest
                // are asked again, and the run ends where an undisturbed one does.
                RunInference(run.doc, "run");
                ASSERT_EQ(SlotsOf(run.doc), expected);
            }
            ASSERT_EQ(g_injector.nLiveBlocks, nBlocksBefore) << "blocks leaked";
        }
    }
}
