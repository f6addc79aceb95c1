// The knowledge-base classes: stored field order, typed places, shared objects, cycles.
#include <gtest/gtest.h>

#include <optional>

#include "KbFixture.h"

using namespace Fixture;

namespace {

// Serialize works in both directions, and the way the archive is built picks one: over the bytes
// alone it stores, over bytes and a pool it loads. That is why the object is taken by non-const
// reference even though it is only stored here.
template <class T>
Bytes StoredForm(T& object) {
    Bytes bytes;
    CArchive ar(bytes);
    object.Serialize(ar);
    return bytes;
}

// Loads the bytes as a knowledge base; the failure kind, or nullopt on success.
std::optional<EArchiveFailure> LoadKind(const Bytes& bytes) {
    // Locals die in reverse order, so the pool given to the archive outlives both the archive and
    // the document whose maps are filled through it.
    CObjectPool pool;
    CZenkorDoc doc;
    CArchive ar(bytes, pool);
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException& e) {
        // A load can throw after some maps are already filled, so the document is emptied on this
        // path as well as after success, while the pool still exists.
        doc.DeleteContents();
        return e.GetKind();
    }
    doc.DeleteContents();
    return std::nullopt;
}

}  // namespace

TEST(StoredForm, PropertyFieldsComeInStoredOrder) {
    CProperty p;
    CZenkorDoc doc;
    p.m_strName = "n";
    p.m_strCaption = "c";
    p.m_strPrompt = "p";
    p.m_strText1 = "t";
    // The type text has no public setter; it can be set only through the change object handed to
    // this callback. The static_asserts below hold that rule.
    doc.ChangeKnowledgeBase([&](CKbChange& change) { change.SetPropertyType(p, "integer"); });
    // The numbers are not stored in the order of their names: 2 and 3 come before the default
    // text, 1 and 4 after it. Each field gets a value of its own, so two swapped fields would
    // change the bytes.
    p.m_nNumber2 = 2;
    p.m_nNumber3 = 3;
    p.m_strDefault = "d";
    p.m_nNumber1 = 1;
    p.m_nNumber4 = 4;
    p.m_mapAllowedValues.SetAt("v", "x");
    p.m_listSources.AddTail("User");
    Bytes expected = CByteWriter()
                         .Text("n")
                         .Text("c")
                         .Text("p")
                         .Text("t")
                         .Text("integer")
                         .Dword(2)
                         .Dword(3)
                         .Text("d")
                         .Dword(1)
                         .Dword(4)
                         .Count(1)
                         .Text("v")
                         .Text("x")
                         .Count(1)
                         .Text("User")
                         .GetBytes();
    EXPECT_EQ(StoredForm(p), expected);

    // With a pool the archive reads. Storing the loaded property again checks all its fields at
    // once against the same bytes; the direct checks after that pin single members by name.
    CObjectPool pool;
    CArchive ar(expected, pool);
    CProperty read;
    read.Serialize(ar);
    EXPECT_EQ(StoredForm(read), expected);
    EXPECT_EQ(read.m_nNumber1, 1u);
    EXPECT_EQ(read.m_nNumber4, 4u);
    EXPECT_EQ(read.m_strDefault, "d");
}

// What the engine takes as fixed while a knowledge base is loaded cannot be
// assigned past CZenkorDoc::ChangeKnowledgeBase.
template <class Rule>
concept RuleTextsWritable = requires(Rule& rule) {
    // The two requirements are joined with "or", so the concept holds if either text can be
    // assigned. Its negation below therefore demands that both be closed; a single requires block
    // with both assignments would let one open member slip through.
    rule.m_strCondition = "";
}
|| requires(Rule& rule) {
    rule.m_strAction = "";
};
// This has to be a template: an inaccessible member then makes the requires expression false,
// while the same assignment written directly on CProperty would stop the compile.
template <class Property>
concept PropertyTypeWritable = requires(Property& property) {
    property.m_strType = "";
};
// Asks whether a change can be default-constructed from a place with no special access. If it
// could, code could make one without going through ChangeKnowledgeBase.
template <class Change>
concept ChangeMadeAnywhere = requires {
    Change();
};
// Checked when this file is compiled, so making one of these members public breaks the build
// before a test runs.
static_assert(!RuleTextsWritable<CRule>);
static_assert(!PropertyTypeWritable<CProperty>);
static_assert(!ChangeMadeAnywhere<CKbChange>);

TEST(StoredForm, OtherClassesInStoredOrder) {
    CRule rule;
    CZenkorDoc doc;
    rule.m_strName = "r";
    // One change may carry several assignments; condition and action are both set here, while the
    // name and the number are plain members assigned outside it.
    doc.ChangeKnowledgeBase([&](CKbChange& change) {
        change.SetCondition(rule, "c");
        change.SetAction(rule, "a");
    });
    rule.m_nNumber = 9;  // after the action
    EXPECT_EQ(StoredForm(rule), CByteWriter().Text("r").Text("c").Text("a").Dword(9).GetBytes());
    EXPECT_EQ(rule.GetCondition(), "c");
    EXPECT_EQ(rule.GetAction(), "a");

    // The parent's number is stored before the concept's own, so the two get different values, 1
    // and 2, to show a swap.
    CConcept concept1;
    concept1.m_strName = "x";
    concept1.m_nParentNumber = 1;
    concept1.m_nNumber = 2;
    concept1.m_strCaption = "c";
    concept1.m_strText1 = "t1";
    concept1.m_strText2 = "t2";
    // No properties: the map is its count alone.
    EXPECT_EQ(StoredForm(concept1), CByteWriter()
                                        .Text("x")
                                        .Dword(1)
                                        .Dword(2)
                                        .Text("c")
                                        .Text("t1")
                                        .Text("t2")
                                        .Count(0)
                                        .GetBytes());

    // A list is stored as its count and then its elements from head to tail, so k1, added first,
    // is written first.
    CInference inference;
    inference.m_strName = "i";
    inference.m_listClusters.AddTail("k1");
    inference.m_listClusters.AddTail("k2");
    EXPECT_EQ(StoredForm(inference),
              CByteWriter().Text("i").Count(2).Text("k1").Text("k2").GetBytes());

    // After the name come three empty collections. As all three counts are zero, this checks how
    // many there are, not their order.
    CCluster cluster;
    cluster.m_strName = "k";
    EXPECT_EQ(StoredForm(cluster), CByteWriter().Text("k").Count(0).Count(0).Count(0).GetBytes());

    CImageOb image;
    image.m_listStrings.AddTail("a.jpg");
    EXPECT_EQ(StoredForm(image), CByteWriter().Count(1).Text("a.jpg").GetBytes());

    CValue value("v");
    EXPECT_EQ(StoredForm(value), CByteWriter().Text("v").GetBytes());
}

TEST(StoredForm, DocumentIsHeadersThenFourMaps) {
    CKbBuilder kb;
    kb.Doc().m_nHeader1 = 1;
    kb.Doc().m_nHeader2 = 2;
    EXPECT_EQ(kb.GetBytes(),
              CByteWriter().Dword(1).Dword(2).Count(0).Count(0).Count(0).Count(0).GetBytes());
    // Two dwords take 8 bytes and four small counts take 2 bytes each, which gives 16.
    EXPECT_EQ(kb.GetBytes().size(), 16u);
}

// The maps accept a pointer to another class when filled in memory, so each case can build and
// store its damage; the class is checked when the bytes are loaded. In the last case the concept
// is stored before the cluster, so the rule map holds only a reference to it: references need the
// check as much as new objects do.
TEST(TypedPlaces, AnotherClassOrNullFailsAsBadClass) {
    struct Case {
        const char* pszWhere;
        void (*damage)(CKbBuilder&);
    } cases[] = {
        {"inference map",
         [](CKbBuilder& kb) { kb.Doc().m_mapInferences.SetAt("i", kb.Make<CConcept>()); }},
        {"concept map",
         [](CKbBuilder& kb) { kb.Doc().m_mapConcepts.SetAt("c", kb.Make<CProperty>()); }},
        {"concept map, null", [](CKbBuilder& kb) { kb.Doc().m_mapConcepts.SetAt("c", nullptr); }},
        {"cluster map",
         [](CKbBuilder& kb) { kb.Doc().m_mapClusters.SetAt("k", kb.Make<CRule>()); }},
        {"image map",
         [](CKbBuilder& kb) { kb.Doc().m_mapImages.SetAt("x--", kb.Make<CStringList>()); }},
        {"property map",
         [](CKbBuilder& kb) { kb.Concept("c").m_mapProperties.SetAt("p", kb.Make<CConcept>()); }},
        {"rule map",
         [](CKbBuilder& kb) { kb.Cluster("k").m_mapRules.SetAt("r", kb.Make<CInference>()); }},
        {"rule map, back-reference to a concept",
         [](CKbBuilder& kb) { kb.Cluster("k").m_mapRules.SetAt("r", &kb.Concept("c")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhere);
        CKbBuilder kb;
        c.damage(kb);
        Bytes bytes = kb.GetBytes();
        EXPECT_EQ(LoadKind(bytes), EArchiveFailure::BadClass);
        // The same bytes go through the document's own open, which turns the failure into a
        // message and still returns a document to ask.
        auto pDoc = OpenKb(bytes);
        EXPECT_EQ(pDoc->GetOpenMessage(), "Unexpected file format.");
    }
}

TEST(TypedPlaces, ObjectListsTakeAnyRegisteredClass) {
    CKbBuilder kb;
    CCluster& cluster = kb.Cluster("k");
    cluster.m_list1.AddTail(kb.Make<CWMemory>());
    cluster.m_list1.AddTail(kb.Make<CMapStringToString>());
    // Null is a valid element here, unlike in the typed maps above: it takes up a position, so the
    // count is 3 and it is read back as null.
    cluster.m_list1.AddTail(nullptr);
    cluster.m_list2.AddTail(kb.Make<CValueList>());
    auto pDoc = kb.Load();
    CCluster* pCluster = nullptr;
    // An ASSERT, because a failed lookup leaves the pointer null and the lines below dereference
    // it.
    ASSERT_TRUE(pDoc->m_mapClusters.Lookup("k", pCluster));
    ASSERT_EQ(pCluster->m_list1.GetCount(), 3u);
    EXPECT_TRUE(pCluster->m_list1.GetAt(0)->IsKindOf(&CWMemory::classInfo));
    EXPECT_EQ(pCluster->m_list1.GetAt(2), nullptr);
}

TEST(SharedObjects, OneInstanceForEveryReferenceAndCyclesClose) {
    CKbBuilder kb;
    // The names, list positions and object totals checked below are those FillMidSized puts in, so
    // a change there must be matched here.
    FillMidSized(kb);
    auto pDoc = kb.Load();
    CCluster* pPredict = nullptr;
    ASSERT_TRUE(pDoc->m_mapClusters.Lookup("predict", pPredict));
    CRule* pRule = nullptr;
    ASSERT_TRUE(pPredict->m_mapRules.Lookup("b", pRule));
    ASSERT_EQ(pPredict->m_list1.GetCount(), 3u);
    EXPECT_EQ(pPredict->m_list1.GetAt(0), pRule);     // the rule map's rule, not a copy
    EXPECT_EQ(pPredict->m_list1.GetAt(1), pPredict);  // the cluster itself
    CConcept* pAphid = nullptr;
    ASSERT_TRUE(pDoc->m_mapConcepts.Lookup("aphid", pAphid));
    // Identity has to hold across containers of different kinds: the document's concept map and a
    // cluster's object list lead to the same concept.
    EXPECT_EQ(pPredict->m_list2.GetAt(0), pAphid);
    CCluster* pConfirm = nullptr;
    ASSERT_TRUE(pDoc->m_mapClusters.Lookup("confirm", pConfirm));
    EXPECT_EQ(pConfirm->m_list2.GetAt(0), pPredict);

    // Every distinct object is in the pool once: 3 concepts, 3 properties, 2 clusters,
    // 3 rules, 2 inferences, 2 images.
    EXPECT_EQ(pDoc->GetObjectPool().GetCount(), 15u);
    // The predict cluster lists itself, and its rule is in both a map and a list, so freeing
    // whatever each container points at would release them twice.
    pDoc.reset();  // released exactly once (the sanitizer run checks this)
}
