// The knowledge-base document: open sequence and its messages, reset after failure,
// cursors, caption index, working memory, round trips.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KbFixture.h"
#include "kb/ReportPort.h"

using namespace Fixture;

namespace {

// Nothing from any file remains.
void ExpectEmpty(const CZenkorDoc& doc) {
    EXPECT_TRUE(doc.m_mapConcepts.IsEmpty());
    EXPECT_TRUE(doc.m_mapClusters.IsEmpty());
    EXPECT_TRUE(doc.m_mapInferences.IsEmpty());
    EXPECT_TRUE(doc.m_mapImages.IsEmpty());
    EXPECT_TRUE(doc.m_mapByCaption.IsEmpty());
    EXPECT_TRUE(doc.m_mapAskable.IsEmpty());
    EXPECT_EQ(doc.m_nHeader1, 0u);
    EXPECT_EQ(doc.m_nHeader2, 0u);
    // Emptying the maps is not enough: the objects read before a failure have to leave the pool as
    // well.
    EXPECT_EQ(doc.GetObjectPool().GetCount(), 0u);
    // The cursors are followed without a null check, because they have to point at nameless empty
    // objects even when nothing is loaded.
    EXPECT_TRUE(doc.m_pCurConcept->m_strName.empty());
    EXPECT_TRUE(doc.m_pCurRule->m_strName.empty());
    EXPECT_TRUE(doc.m_pCurProperty->m_strName.empty());
}

Bytes MidSizedBytes() {
    CKbBuilder kb;
    FillMidSized(kb);
    return kb.GetBytes();
}

}  // namespace

TEST(ZenkorDocOpen, FileFailuresGiveTheirMessagesWithThePath) {
    CTempDir dir;
    std::string strMissing = (dir.Path() / "Fulbex.KB").string();
    // "plain" is a regular file used as if it were a folder, so the path is invalid, not merely
    // missing.
    std::string strNotADir = dir.Write("plain", {}).string() + "/Fulbex.KB";
    struct Case {
        // Messages are built around the path as given, so the empty path yields a text that begins
        // with a space.
        std::string strPath;
        EOpenFailure kind;
        std::string strMessage;
    } cases[] = {
        {strMissing, EOpenFailure::FileNotFound, strMissing + " was not found."},
        {strNotADir, EOpenFailure::BadPath, strNotADir + " contains an invalid path."},
        {"", EOpenFailure::BadPath, " contains an invalid path."},
        {dir.Path().string(), EOpenFailure::AccessDenied,
         "Access to " + dir.Path().string() + " was denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strPath);
        // Each case has its own port and document, so comparing the whole list shows that exactly
        // one message was reported.
        CCollectingReportPort port;
        CZenkorDoc doc;
        doc.SetReportPort(&port);
        EXPECT_FALSE(doc.OnOpenDocument(c.strPath));
        EXPECT_EQ(doc.GetOpenFailure(), c.kind);
        EXPECT_EQ(port.m_messages, std::vector<std::string>{c.strMessage});
        ExpectEmpty(doc);
    }
}

TEST(ZenkorDocOpen, AccessRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    CTempDir dir;
    // The contents are valid, so only the file's mode can make the open fail.
    std::string strPath = dir.Write("Fulbex.KB", MidSizedBytes()).string();
    ::chmod(strPath.c_str(), 0);
    CZenkorDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(strPath));
    EXPECT_EQ(doc.GetOpenMessage(), "Access to " + strPath + " was denied.");
}

TEST(ZenkorDocOpen, ContentsFromDisk) {
    struct Case {
        const char* pszWhat;
        // In the sixteen-byte case the two headers take 8 bytes and the four empty counts 2 bytes
        // each: 8 + 4 * 2 = 16.
        Bytes bytes;
        bool bOk;
        // Checked for failed opens too, where it is 0 because nothing that was read may stay.
        std::size_t nConcepts;
    } cases[] = {
        {"0-byte file: empty knowledge base", {}, true, 0},
        {"four empty maps: sixteen bytes",
         CByteWriter().Dword(0).Dword(0).Count(0).Count(0).Count(0).Count(0).GetBytes(), true, 0},
        {"ends after the two headers", CByteWriter().Dword(1).Dword(2).GetBytes(), false, 0},
        {"mid-sized", MidSizedBytes(), true, 3},
        {"mid-sized with bytes after the end",
         [] {
             // Three bytes follow the last map. Reading ends with that map, so they are ignored
             // and the same three concepts load.
             Bytes b = MidSizedBytes();
             b.insert(b.end(), {0xFF, 0xFF, 0x12});
             return b;
         }(),
         true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CTempDir dir;
        std::string strPath = dir.Write("Fulbex.KB", c.bytes).string();
        CCollectingReportPort port;
        CZenkorDoc doc;
        doc.SetReportPort(&port);
        EXPECT_EQ(doc.OnOpenDocument(strPath), c.bOk);
        EXPECT_EQ(doc.m_mapConcepts.GetCount(), c.nConcepts);
        if (c.bOk) {
            EXPECT_TRUE(port.m_messages.empty());
        } else {
            EXPECT_EQ(port.m_messages, std::vector<std::string>{"Unexpected file format."});
            ExpectEmpty(doc);
        }
    }
}

TEST(ZenkorDocOpen, TruncationAtEveryOffsetFailsAndLeavesNothing) {
    Bytes bytes = MidSizedBytes();
    // Guards the loop below: with a tiny fixture, cutting at every offset would prove little.
    ASSERT_GT(bytes.size(), 300u);
    CZenkorDoc doc;  // one document for all: every failure must leave it reusable
    CCollectingReportPort port;
    doc.SetReportPort(&port);
    // Starts at 1 because zero bytes open as an empty knowledge base, and stops one short of the
    // full size, which opens normally.
    for (std::size_t n = 1; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        // The assertions stop at the first bad offset, and the trace names it, instead of
        // repeating the same failure for the offsets that follow.
        ASSERT_FALSE(doc.OpenFromBytes(Truncated(bytes, n), "test.KB"));
        ASSERT_EQ(port.m_messages.back(), "Unexpected file format.");
        ExpectEmpty(doc);
    }
    // One message for each cut and no more: a fixture of 301 bytes would give 300.
    EXPECT_EQ(port.m_messages.size(), bytes.size() - 1);
    // The next file opens normally.
    EXPECT_TRUE(doc.OpenFromBytes(bytes, "test.KB"));
    EXPECT_EQ(doc.m_mapConcepts.GetCount(), 3u);
    // The failure kind left by the last cut has to be reset by an open that succeeds.
    EXPECT_EQ(doc.GetOpenFailure(), EOpenFailure::None);
}

TEST(ZenkorDocOpen, StoreThenLoadRoundTrips) {
    // Loading puts each new key at the front of its bucket, and storing writes iteration
    // order, so one generation reverses the entries that share a bucket; two give back
    // the very bytes.
    Bytes bytes = MidSizedBytes();
    auto pFirst = OpenKb(bytes);
    ASSERT_EQ(pFirst->GetOpenFailure(), EOpenFailure::None);
    // The second document is loaded from what the first one stored, so it is two generations away
    // from the builder's bytes.
    auto pSecond = OpenKb(pFirst->StoreToBytes());
    ASSERT_EQ(pSecond->GetOpenFailure(), EOpenFailure::None);
    EXPECT_EQ(pSecond->StoreToBytes(), bytes);

    // Only the order of entries differs between the generations, so the same values are expected
    // from both documents.
    for (CZenkorDoc* pDoc : {pFirst.get(), pSecond.get()}) {
        EXPECT_EQ(pDoc->m_nHeader1, 0x01020304u);
        EXPECT_EQ(pDoc->m_nHeader2, 7u);
        CConcept* pAphid = nullptr;
        ASSERT_TRUE(pDoc->m_mapConcepts.Lookup("aphid", pAphid));
        EXPECT_EQ(pAphid->m_strText2, "carried two");
        CProperty* pLeaves = nullptr;
        ASSERT_TRUE(pAphid->m_mapProperties.Lookup("leaves", pLeaves));
        // Texts are compared as the bytes the document holds, so the Arabic literal has to be
        // converted first.
        EXPECT_EQ(pLeaves->m_strPrompt, Cp1256Of("ما حالة الأوراق؟"));
        // The largest 32-bit value has to come through storing and loading unchanged.
        EXPECT_EQ(pLeaves->m_nNumber4, 0xFFFFFFFFu);
        EXPECT_TRUE(pLeaves->m_listSources.Contains("User"));
        EXPECT_EQ(*pLeaves->m_mapAllowedValues.Find("curled"), "carried text");
        EXPECT_EQ(pLeaves->m_mapAllowedValues.GetCount(), 3u);
    }
}

TEST(ZenkorDocOpen, RulesIterateInMapOrderNotStoredOrder) {
    // After the headers come two empty maps, the cluster map with its single entry "k", and a last
    // empty map. The rules are stored as "b", "a", "r". Only the first one spells out its class;
    // the others refer back to it with 0x8003, the class bit 0x8000 plus index 3. Classes and
    // objects share one numbering: class CCluster is 1, the cluster 2, class CRule 3.
    Bytes bytes = CByteWriter()
                      .Dword(0)
                      .Dword(0)
                      .Count(0)
                      .Count(0)
                      .Count(1)
                      .Text("k")
                      .NewClass("CCluster")
                      .Text("k")
                      .Count(0)
                      .Count(0)
                      .Count(3)
                      .Text("b")
                      .NewClass("CRule")
                      .Text("b")
                      .Text("")
                      .Text("")
                      .Dword(1)
                      .Text("a")
                      .Word(0x8003)
                      .Text("a")
                      .Text("")
                      .Text("")
                      .Dword(2)
                      .Text("r")
                      .Word(0x8003)
                      .Text("r")
                      .Text("")
                      .Text("")
                      .Dword(3)
                      .Count(0)
                      .GetBytes();
    auto pDoc = OpenKb(bytes);
    ASSERT_EQ(pDoc->GetOpenFailure(), EOpenFailure::None) << pDoc->GetOpenMessage();
    CCluster* pCluster = nullptr;
    ASSERT_TRUE(pDoc->m_mapClusters.Lookup("k", pCluster));
    std::vector<std::string> order;
    // Iteration gives "r", "a", "b", which is neither the stored order "b", "a", "r" nor the
    // alphabetical one, so code that walks the rules must not count on either.
    for (const auto& [key, pRule] : pCluster->m_mapRules) order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"r", "a", "b"}));
}

TEST(ZenkorDocCursors, StartAtEmptyObjectsAndStayOnAMiss) {
    CKbBuilder kb;
    FillMidSized(kb);
    auto pDoc = kb.Load();
    // Kept so that the checks below can tell this very object from another one that is also empty.
    CConcept* pEmpty = pDoc->m_pCurConcept;
    ASSERT_NE(pEmpty, nullptr);
    ASSERT_NE(pDoc->m_pCurRule, nullptr);
    ASSERT_NE(pDoc->m_pCurProperty, nullptr);
    // The cursor itself is passed as the output argument, so a lookup that misses must not write
    // to it, not even a null.
    EXPECT_FALSE(pDoc->m_mapConcepts.Lookup("nothing", pDoc->m_pCurConcept));
    EXPECT_EQ(pDoc->m_pCurConcept, pEmpty);
    EXPECT_TRUE(pDoc->m_mapConcepts.Lookup("aphid", pDoc->m_pCurConcept));
    CConcept* pAphid = pDoc->m_pCurConcept;
    // The same after a hit: a miss keeps the last concept found and does not fall back to the
    // empty one.
    EXPECT_FALSE(pDoc->m_mapConcepts.Lookup("nothing", pDoc->m_pCurConcept));
    EXPECT_EQ(pDoc->m_pCurConcept, pAphid);
    // Released contents never leave a cursor dangling.
    pDoc->DeleteContents();
    // The concept the cursor pointed at is gone with the contents, while the empty object outlives
    // them and is the same one as after loading.
    EXPECT_EQ(pDoc->m_pCurConcept, pEmpty);
}

TEST(ZenkorDocCaptionIndex, LaterConceptInMapOrderKeepsASharedCaption) {
    CKbBuilder kb;
    // Map order of "b", "a", "r" is "r", "a", "b": "b" comes last and keeps the caption.
    kb.Concept("b", "same");
    kb.Concept("a", "same");
    kb.Concept("r", "");
    CConcept& x = kb.Concept("x", Cp1256Of("المن"));
    x.m_strName = "stale";  // BuildCaptionIndex gives every concept its key as name
    // Load comes after all the changes to the builder, so the name "stale" is part of what the
    // document reads.
    auto pDoc = kb.Load();
    pDoc->BuildCaptionIndex();
    CConcept* pFound = nullptr;
    ASSERT_TRUE(pDoc->m_mapByCaption.Lookup("same", pFound));
    // The visit goes "r", "a", "b": "a" enters the caption "same" first and "b" then replaces it.
    EXPECT_EQ(pFound->m_strName, "b");
    ASSERT_TRUE(pDoc->m_mapByCaption.Lookup(Cp1256Of("المن"), pFound));
    EXPECT_EQ(pFound->m_strName, "x");
    // Four concepts give two entries: "a" and "b" share one, and "x" has its own.
    EXPECT_EQ(pDoc->m_mapByCaption.GetCount(), 2u);  // the empty caption is not indexed
    // The cursor ends at the last concept visited.
    std::vector<std::string> order;
    // Read from the map instead of being written out, since the place of "x" among the others is
    // not fixed by this test.
    for (const auto& [key, p] : pDoc->m_mapConcepts) order.push_back(key);
    EXPECT_EQ(pDoc->m_pCurConcept->m_strName, order.back());
    pDoc->BuildCaptionIndex();  // again: same index
    EXPECT_EQ(pDoc->m_mapByCaption.GetCount(), 2u);
}

TEST(ZenkorDocWorkingMemory, NewWorkingMemoryReleasesThePrevious) {
    CZenkorDoc doc;
    // There is no working memory until the first call, so users of a fresh document have to make
    // one before they follow the pointer.
    EXPECT_EQ(doc.m_pWorkingMemory, nullptr);
    doc.NewWorkingMemory();
    ASSERT_NE(doc.m_pWorkingMemory, nullptr);
    CWorkingMemory* pMemory = doc.m_pWorkingMemory.get();
    pMemory->SetValues("aphid-leaves", {"yes", "no"});
    const CValueList* pList = pMemory->FindList("aphid-leaves");
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetValue(1)->GetText(), "no");
    // One list and its two values make three objects.
    EXPECT_EQ(pMemory->GetPoolCount(), 3u);

    // The second call meets a memory that is already empty and has to leave it just as usable.
    doc.NewWorkingMemory();
    doc.NewWorkingMemory();
    // The object is emptied and kept, so a pointer to the working memory stays good. A list taken
    // from it does not: pList must not be used from here on, as the pool that held it is empty.
    EXPECT_EQ(doc.m_pWorkingMemory.get(), pMemory);
    EXPECT_TRUE(doc.m_pWorkingMemory->IsEmpty());
    EXPECT_EQ(doc.m_pWorkingMemory->GetPoolCount(), 0u);
}

TEST(ZenkorDocAskable, ReducedCopiesBelongToTheDocument) {
    CKbBuilder kb;
    FillMidSized(kb);
    auto pDoc = kb.Load();
    CConcept* pAphid = nullptr;
    ASSERT_TRUE(pDoc->m_mapConcepts.Lookup("aphid", pAphid));
    // The copy is made by the document and the test never deletes it or the property copy below.
    CConcept* pCopy = pDoc->MakeAskableConcept();
    pCopy->m_strName = pAphid->m_strName;
    pCopy->m_strCaption = pAphid->m_strCaption;
    CProperty* pLeaves = nullptr;
    ASSERT_TRUE(pAphid->m_mapProperties.Lookup("leaves", pLeaves));
    CProperty* pProperty = pDoc->MakeAskableProperty();
    *pProperty = *pLeaves;
    pCopy->m_mapProperties.SetAt("leaves", pProperty);
    pDoc->m_mapAskable.SetAt("aphid", pCopy);
    // Puts the cursor on a copy that is about to go, so that ClearAskable has to move it away.
    pDoc->m_pCurConcept = pCopy;
    // Assigning the property brings its allowed values along, so the copy answers for all three
    // without going back to the original.
    EXPECT_EQ(pProperty->m_mapAllowedValues.GetCount(), 3u);

    pDoc->ClearAskable();
    EXPECT_TRUE(pDoc->m_mapAskable.IsEmpty());
    EXPECT_TRUE(pDoc->m_pCurConcept->m_strName.empty());  // back at the empty concept
    // The two copies would make this 17 if they were counted here and left behind.
    EXPECT_EQ(pDoc->GetObjectPool().GetCount(), 15u);     // the file's objects stay
}
