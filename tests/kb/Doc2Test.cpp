// The working-memory document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "KbFixture.h"
#include "kb/Archive.h"
#include "kb/ObArray.h"
#include "kb/ReportPort.h"

using namespace Fixture;

namespace {

// Runs the test body with the current directory set to a fresh temporary one.
class CDoc2Files : public ::testing::Test {
  protected:
    // The document opens its file by a bare name, so the current directory decides which file it
    // finds. That directory belongs to the whole process, so the old one is saved before the
    // switch.
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
    }
    // Runs before the fixture's members are destroyed, so the process has already left the
    // temporary directory when m_dir goes away.
    void TearDown() override { std::filesystem::current_path(m_previous); }

    CTempDir m_dir;
    std::filesystem::path m_previous;
};

// Stores as a value list whose elements are any objects: a list the program
// itself never makes, for files damaged that way.
class CRawValueList : public CObject {
  public:
    // Claims the class of a real value list, so that the stored object is read back as a
    // CValueList, whose loading then meets the wrong elements.
    const CRuntimeClass* GetRuntimeClass() const override { return &CValueList::classInfo; }
    // No element class is named, so a rule or a null can be stored among the values.
    void Serialize(CArchive& ar) override { m_items.Serialize(ar, nullptr); }
    CObArray m_items;
};

// Puts a raw list of these items under the key of the memory's slot map.
void RawSlot(CWmBuilder& wm, std::initializer_list<CObject*> items) {
    // Made through the document, not as a local, because the slot map still points at it when the
    // bytes are taken later.
    auto* pRaw = wm.Doc().MakeObject<CRawValueList>();
    for (CObject* pItem : items) pRaw->m_items.Add(pItem);
    wm.Memory("m").m_pSlots->SetAt("k", pRaw);
}

Bytes TwoMemories() {
    CWmBuilder wm;
    CWMemory& first = wm.Memory("first");
    CValueList& shared = wm.Slot(first, "aphid-leaves", {"curled", Cp1256Of("القرون")});
    wm.Slot(first, "disorders-suspected", {});
    CWMemory& second = wm.Memory("second");
    second.m_pSlots->SetAt("aphid-leaves", &shared);  // one value list, two memories
    return wm.GetBytes();
}

}  // namespace

TEST_F(CDoc2Files, MissingFileGivesTheBareNameThenResetsToEmpty) {
    CCollectingReportPort port;
    CDoc2 doc;
    // The port is declared before the document, so it is still alive for as long as the document
    // may hold its address.
    doc.SetReportPort(&port);
    EXPECT_EQ(doc.m_strFileName, "Fulbex_WM.KB");
    EXPECT_FALSE(doc.Open());
    EXPECT_EQ(port.m_messages, std::vector<std::string>{"Fulbex_WM.KB was not found."});
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.m_mapMemories.IsEmpty());
    EXPECT_TRUE(doc.GetPathName().empty());
}

TEST_F(CDoc2Files, OpensRelativeToTheCurrentDirectory) {
    // Zero bytes open as an empty document, not as a damaged one. In the last case 12 bytes cover
    // the map count (2) and the first key (a length byte and 5 or 6 letters), so the cut falls in
    // the first memory object.
    struct Case {
        const char* pszWhat;
        Bytes bytes;
        bool bOk;
        std::size_t nMemories;
    } cases[] = {
        {"0-byte file", {}, true, 0},
        {"empty map", {0x00, 0x00}, true, 0},
        {"two memories", TwoMemories(), true, 2},
        {"cut short inside a CWMemory", Truncated(TwoMemories(), 12), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_dir.Write("Fulbex_WM.KB", c.bytes);
        CCollectingReportPort port;
        CDoc2 doc;
        doc.SetReportPort(&port);
        EXPECT_EQ(doc.Open(), c.bOk);
        EXPECT_EQ(doc.m_mapMemories.GetCount(), c.nMemories);
        if (c.bOk) {
            EXPECT_TRUE(port.m_messages.empty());
        } else {
            EXPECT_EQ(port.m_messages, std::vector<std::string>{"Unexpected file format."});
            // Objects read before the failure must be gone from the pool too, not just from the
            // map.
            EXPECT_EQ(doc.GetObjectPool().GetCount(), 0u);
        }
    }
}

TEST(Doc2, SharedValueListIsOneObjectAndRoundTrips) {
    Bytes bytes = TwoMemories();
    auto pDoc = OpenWm(bytes);
    ASSERT_EQ(pDoc->GetOpenFailure(), EOpenFailure::None);
    CWMemory *pFirst = nullptr, *pSecond = nullptr;
    ASSERT_TRUE(pDoc->m_mapMemories.Lookup("first", pFirst));
    ASSERT_TRUE(pDoc->m_mapMemories.Lookup("second", pSecond));
    CValueList *pA = nullptr, *pB = nullptr;
    ASSERT_TRUE(pFirst->m_pSlots->Lookup("aphid-leaves", pA));
    ASSERT_TRUE(pSecond->m_pSlots->Lookup("aphid-leaves", pB));
    EXPECT_EQ(pA, pB);
    ASSERT_EQ(pA->GetSize(), 2u);
    EXPECT_EQ(pA->GetValue(1)->GetText(), Cp1256Of("القرون"));
    // Loading puts a later key ahead of earlier ones in its bucket, so two keys sharing a bucket
    // would be stored back swapped. Equal bytes therefore need keys in different buckets: "first"
    // falls in 10 and "second" in 4. Keep this in mind when changing the names in TwoMemories.
    EXPECT_EQ(pDoc->StoreToBytes(), bytes);
}

TEST(Doc2, TruncationAtEveryOffsetFailsAndLeavesNothing) {
    Bytes bytes = TwoMemories();
    CDoc2 doc;
    // Starts at 1 because zero bytes are a valid empty file, and stops short of the full size,
    // which opens. One document serves all offsets, so each failed open must also leave it fit for
    // the next.
    for (std::size_t n = 1; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_FALSE(doc.OpenFromBytes(Truncated(bytes, n), doc.m_strFileName));
        ASSERT_EQ(doc.GetOpenMessage(), "Unexpected file format.");
        ASSERT_TRUE(doc.m_mapMemories.IsEmpty());
        ASSERT_EQ(doc.GetObjectPool().GetCount(), 0u);
    }
}

TEST(Doc2, TypedPlaces) {
    struct Case {
        const char* pszWhere;
        void (*damage)(CWmBuilder&);
    } cases[] = {
        {"memory map",
         [](CWmBuilder& wm) { wm.Doc().m_mapMemories.SetAt("m", wm.Doc().MakeObject<CValue>()); }},
        {"slot map",
         [](CWmBuilder& wm) {
             wm.Memory("m").m_pSlots->SetAt("k", wm.Doc().MakeObject<CValue>());
         }},
        {"value list",
         [](CWmBuilder& wm) {
             // The first element is a proper value, so the list fails only at its second: every
             // element is checked, not just the first.
             RawSlot(wm, {wm.Doc().MakeStoredValue("v"), wm.Doc().MakeObject<CRule>()});
         }},
        {"value list, null", [](CWmBuilder& wm) { RawSlot(wm, {nullptr}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhere);
        CWmBuilder wm;
        c.damage(wm);
        auto pDoc = OpenWm(wm.GetBytes());
        EXPECT_EQ(pDoc->GetOpenMessage(), "Unexpected file format.");
        EXPECT_TRUE(pDoc->m_mapMemories.IsEmpty());
    }
}
