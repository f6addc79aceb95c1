// The stream layer: primitive forms, texts, counts, object tags and the load table.
#include <gtest/gtest.h>

#include <optional>

#include "KbFixture.h"
#include "kb/Archive.h"
#include "kb/ObList.h"
#include "kb/Value.h"

using namespace Fixture;

namespace {

// Runs `read` over the bytes; returns the failure kind, or nullopt when it succeeded.
// The objects read live in `pPool` (when given) after the call.
template <class F>
std::optional<EArchiveFailure> Read(const Bytes& bytes, F read, CObjectPool* pPool = nullptr) {
    // Used when the caller gives no pool. It dies when this function returns, so a test that looks
    // at object pointers afterwards must pass its own pool.
    CObjectPool pool;
    CArchive ar(bytes, pPool ? *pPool : pool);
    try {
        // CArchiveException alone is turned into a result. Any other exception, such as
        // std::bad_alloc, leaves this function and fails the test.
        read(ar);
    } catch (const CArchiveException& e) {
        return e.GetKind();
    }
    // Success means that the callback returned without an archive failure. Bytes left unread are
    // not noticed here, so a test that cares must check what was read.
    return std::nullopt;
}

Bytes Stored(const std::string& str) {
    return CByteWriter().Text(str).GetBytes();
}

// n must not exceed the size of bytes, or the iterator runs past the end; callers check the size
// first.
Bytes Prefix(const Bytes& bytes, std::size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + n);
}

}  // namespace

// One byte holds lengths up to 254, since 0xFF announces a little-endian word. That word holds
// lengths up to 0xFFFD, because 0xFFFE marks sixteen-bit text and 0xFFFF announces a double word.
// So 65534 already takes seven prefix bytes, and 70000, which is 0x00011170, ends in 70 11 01 00.
TEST(ArchiveText, PrefixFormsAtTheirLimits) {
    struct Case {
        std::size_t nLength;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLength);
        std::string str(c.nLength, 'x');
        Bytes bytes = Stored(str);
        // An assertion and not an expectation, because taking the prefix below from too short a
        // vector would read past its end.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.nLength);
        EXPECT_EQ(Prefix(bytes, c.prefix.size()), c.prefix);
        std::string read;
        EXPECT_EQ(Read(bytes, [&](CArchive& ar) { read = ar.ReadText(); }), std::nullopt);
        EXPECT_EQ(read, str);
    }
}

TEST(ArchiveText, LongPrefixFormsAreReadForShortTexts) {
    // A writer may use a longer prefix form than needed; the length is what counts.
    Bytes viaWord = CByteWriter().Byte(0xFF).Word(3).Raw({'a', 'b', 'c'}).GetBytes();
    // Each escape is used up in turn: 0xFF leads to the word, 0xFFFF to the double word, and the 2
    // found there is the length.
    Bytes viaDword = CByteWriter().Byte(0xFF).Word(0xFFFF).Dword(2).Raw({'a', 'b'}).GetBytes();
    std::string read;
    // The result of Read is dropped here. A failure would still show, as the text would keep its
    // earlier content, which differs from the expected one both times.
    Read(viaWord, [&](CArchive& ar) { read = ar.ReadText(); });
    EXPECT_EQ(read, "abc");
    Read(viaDword, [&](CArchive& ar) { read = ar.ReadText(); });
    EXPECT_EQ(read, "ab");
}

TEST(ArchiveText, SixteenBitTextBecomesCp1256) {
    // U+0628 U+0627 ("با"), then U+00E9 (é, has a byte), U+4E2D and a surrogate pair (none).
    Bytes bytes = CByteWriter()
                      .Byte(0xFF)
                      .Word(0xFFFE)
                      .Byte(2)
                      .Raw({0x28, 0x06, 0x27, 0x06})
                      .Byte(0xFF)
                      .Word(0xFFFE)
                      .Byte(4)
                      .Raw({0xE9, 0x00, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE})
                      .GetBytes();
    std::string first, second;
    // Both texts come from one archive, so the second is right only if the first consumed exactly
    // its units. The length after the marker counts sixteen-bit units, not bytes: 2 stands for
    // four bytes and 4 for eight.
    EXPECT_EQ(Read(bytes,
                   [&](CArchive& ar) {
                       first = ar.ReadText();
                       second = ar.ReadText();
                   }),
              std::nullopt);
    EXPECT_EQ(first, "\xC8\xC7");
    // Four units give three bytes: é has its own, U+4E2D becomes one question mark, and the
    // surrogate pair becomes a single one for both its halves.
    EXPECT_EQ(second, "\xE9??");
}

TEST(ArchiveText, SixteenBitTextWithLongLengthForms) {
    // After the marker, the length takes the usual forms (0xFFFE now a plain length).
    Bytes bytes = CByteWriter().Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(1).Raw({'A', 0}).GetBytes();
    std::string read;
    // The second 0xFF announces a word length of 1, so one unit, the two bytes 0x41 0x00, is read
    // as the text.
    EXPECT_EQ(Read(bytes, [&](CArchive& ar) { read = ar.ReadText(); }), std::nullopt);
    EXPECT_EQ(read, "A");
}

// A count has no one-byte form. The word 0xFFFF is the escape to the double word, so 65534 is the
// last count in two bytes and 65535 itself already needs six.
TEST(ArchiveCount, WordThenDwordForm) {
    struct Case {
        std::uint32_t n;
        Bytes bytes;
    } cases[] = {
        {0, {0x00, 0x00}},
        {65534, {0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Bytes bytes = CByteWriter().Count(c.n).GetBytes();
        EXPECT_EQ(bytes, c.bytes);
        // Followed by enough one-byte elements for the count to be believable.
        bytes.resize(bytes.size() + c.n);
        // Starts at a value that is not in the table, so that a read which stored nothing would
        // fail even for the count 0.
        std::uint32_t nRead = 1;
        EXPECT_EQ(Read(bytes, [&](CArchive& ar) { nRead = ar.ReadCount(1); }), std::nullopt);
        EXPECT_EQ(nRead, c.n);
    }
}

TEST(ArchiveCount, HugeCountFailsAtOnceWithoutReserving) {
    // 0xFFFFFFFF elements announced in a 20-byte stream: end of data, no allocation for it.
    Bytes bytes = CByteWriter().Word(0xFFFF).Dword(0xFFFFFFFF).GetBytes();
    // The count takes six bytes, so fourteen zero bytes remain for more than four thousand million
    // elements.
    bytes.resize(20);
    // A reservation of that size that failed with std::bad_alloc would not be caught by Read, so
    // the expected kind also rules that out.
    EXPECT_EQ(Read(bytes, [](CArchive& ar) { CObList().Serialize(ar); }),
              EArchiveFailure::EndOfData);
    EXPECT_EQ(Read(bytes, [](CArchive& ar) { CMapStringToString().Serialize(ar); }),
              EArchiveFailure::EndOfData);
}

TEST(ArchiveObjects, NumberingSharesOneCounterAndBackReferencesShare) {
    // 0xFFFF "CValue" -> class 1, object 2; 0x8001 -> object 3; 0x0002 -> object 2 again.
    Bytes bytes = CByteWriter()
                      .NewClass("CValue")
                      .Text("first")
                      .Word(0x8001)
                      .Text("second")
                      .Word(0x0002)
                      .Word(0x0000)
                      .GetBytes();
    CValue sentinel;
    // p4 starts at a real object, so the null it must hold at the end can come from nothing but
    // the 0x0000 tag.
    CObject *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = &sentinel;
    CObjectPool pool;
    EXPECT_EQ(Read(
                  bytes,
                  [&](CArchive& ar) {
                      p1 = ar.ReadObject();
                      p2 = ar.ReadObject();
                      p3 = ar.ReadObject();
                      p4 = ar.ReadObject();
                      // The four entries are the reserved index 0, the class at 1 and the two
                      // values at 2 and 3. The back-reference and the null tag add none.
                      EXPECT_EQ(ar.GetLoadTableSize(), 4u);
                  },
                  &pool),
              std::nullopt);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(static_cast<CValue*>(p1)->GetText(), "first");
    EXPECT_EQ(static_cast<CValue*>(p2)->GetText(), "second");
    EXPECT_EQ(p3, p1);
    EXPECT_EQ(p4, nullptr);
    // Four reads made two objects. The class takes a number from the same counter but is no pool
    // object, which is why the first item has load index 2.
    ASSERT_EQ(pool.GetCount(), 2u);
    EXPECT_EQ(pool.Items()[0].nLoadIndex, 2u);
    EXPECT_EQ(pool.Items()[1].nLoadIndex, 3u);
}

TEST(ArchiveObjects, EachFailureKind) {
    struct Case {
        const char* pszWhat;
        Bytes bytes;
        // The number of ReadObject calls to make. The reads before the last are there to fill the
        // load table, and the last is meant to fail: after "a" and "b" the table holds indices 0
        // to 3, so the third read finds nothing at 5.
        int nReads;
        EArchiveFailure kind;
    } cases[] = {
        {"stream ends inside a word", {0x01}, 1, EArchiveFailure::EndOfData},
        {"stream ends inside a text",
         CByteWriter().NewClass("CValue").Byte(5).Raw({'a'}).GetBytes(), 1,
         EArchiveFailure::EndOfData},
        {"tag 0x0005 when the table ends at 4",
         CByteWriter().NewClass("CValue").Text("a").Word(0x8001).Text("b").Word(0x0005).GetBytes(),
         3, EArchiveFailure::BadIndex},
        {"tag 0x8000 (class index 0)", CByteWriter().Word(0x8000).GetBytes(), 1,
         EArchiveFailure::BadIndex},
        {"back-reference naming a class",
         CByteWriter().NewClass("CValue").Text("a").Word(0x0001).GetBytes(), 2,
         EArchiveFailure::BadIndex},
        {"class index naming an object",
         CByteWriter().NewClass("CValue").Text("a").Word(0x8002).GetBytes(), 2,
         EArchiveFailure::BadIndex},
        {"class index beyond the table", CByteWriter().Word(0x8001).GetBytes(), 1,
         EArchiveFailure::BadIndex},
        {"long-form index beyond the table", CByteWriter().Word(0x7FFF).Dword(9).GetBytes(), 1,
         EArchiveFailure::BadIndex},
        {"long-form class index 0", CByteWriter().Word(0x7FFF).Dword(0x80000000).GetBytes(), 1,
         EArchiveFailure::BadIndex},
        {"long form cut short", CByteWriter().Word(0x7FFF).Word(0).GetBytes(), 1,
         EArchiveFailure::EndOfData},
        {"unregistered class", CByteWriter().NewClass("CWnd").GetBytes(), 1,
         EArchiveFailure::BadClass},
        {"class name of 64 bytes", CByteWriter().NewClass(std::string(64, 'C')).GetBytes(), 1,
         EArchiveFailure::BadClass},
        {"class name cut short", Truncated(CByteWriter().NewClass("CValue").GetBytes(), 10), 1,
         EArchiveFailure::BadClass},
        {"class record cut inside its length",
         Truncated(CByteWriter().NewClass("CValue").GetBytes(), 5), 1, EArchiveFailure::EndOfData},
        {"registered class with schema 1", CByteWriter().NewClass("CValue", 1).GetBytes(), 1,
         EArchiveFailure::BadSchema},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The first failure leaves the loop through the exception. Where the cut falls decides the
        // kind: a class record cut after 5 bytes ends inside the name's length and gives
        // EndOfData, while one cut after 10 ends inside the name and gives BadClass.
        EXPECT_EQ(Read(c.bytes,
                       [&](CArchive& ar) {
                           for (int i = 0; i < c.nReads; ++i) ar.ReadObject();
                       }),
                  c.kind);
    }
}

TEST(ArchiveObjects, ReferencesFromInsideAnObjectResolveToIt) {
    // An object list whose first element is the list itself (index 2).
    Bytes bytes = CByteWriter().NewClass("CObList").Count(1).Word(0x0002).GetBytes();
    CObjectPool pool;
    CObject* pList = nullptr;
    // The class is 1 and the list 2. The list must be in the load table before its elements are
    // read, or the tag 0x0002 would lie beyond the table and fail with BadIndex.
    EXPECT_EQ(Read(
                  bytes, [&](CArchive& ar) { pList = ar.ReadObject(); }, &pool),
              std::nullopt);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(static_cast<CObList*>(pList)->GetHead(), pList);
}

TEST(ArchiveObjects, NestingBeyondTheLimitFails) {
    // Object lists inside object lists: kMaxDepth levels read, one more fails.
    auto Nested = [](int nDepth) {
        CByteWriter w;
        w.NewClass("CObList").Count(1);
        // The first level brings the class record, and each further one is a new object of class 1
        // holding one element. Nested(2) is thus a list in a list, with a null in the inner one;
        // the null adds no level.
        for (int i = 1; i < nDepth; ++i) w.Word(0x8001).Count(1);
        w.Word(0x0000);
        return w.GetBytes();
    };
    EXPECT_EQ(Read(Nested(CArchive::kMaxDepth), [](CArchive& ar) { ar.ReadObject(); }),
              std::nullopt);
    EXPECT_EQ(Read(Nested(CArchive::kMaxDepth + 1), [](CArchive& ar) { ar.ReadObject(); }),
              EArchiveFailure::TooDeep);
    // Far deeper than any stack would bear.
    EXPECT_EQ(Read(Nested(1'000'000), [](CArchive& ar) { ar.ReadObject(); }),
              EArchiveFailure::TooDeep);
}

TEST(ArchiveObjects, LongFormTagsPastIndex0x7FFF) {
    // 0x8000 values fill the table past 0x7FFF; then a back-reference to the last one and
    // a new object of a class first seen past that index both need the long form.
    CObjectPool pool;
    CObList list1, list2;
    constexpr int kValues = 0x8000;
    // The pool owns the values and the lists just point to them, so the pool is declared first and
    // outlives both.
    for (int i = 0; i < kValues; ++i) list1.AddTail(pool.Make<CValue>());
    CObject* pLast = list1.GetTail();
    CObject* pRuleA = pool.Make<CRule>();
    CObject* pRuleB = pool.Make<CRule>();
    list2.AddTail(pLast);
    list2.AddTail(pRuleA);
    list2.AddTail(pRuleB);

    Bytes bytes;
    {
        // One archive stores both lists, since the numbers given while storing the first are what
        // the second refers to. A second archive would start numbering afresh.
        CArchive ar(bytes);
        list1.Serialize(ar);
        // Marks where the second list begins. This relies on the archive having put its output
        // into the vector already, while it is still open.
        std::size_t nAt = bytes.size();
        list2.Serialize(ar);
        // Class CValue is 1 and the values 2..0x8001; the class CRule then takes 0x8002.
        Bytes expected = CByteWriter()
                             .Count(3)
                             .Word(0x7FFF)
                             .Dword(0x8001)  // back-reference to the last value
                             .NewClass("CRule")
                             .Text("")
                             .Text("")
                             .Text("")
                             .Dword(0)
                             .Word(0x7FFF)
                             .Dword(0x80008002)  // known class, long form
                             .Text("")
                             .Text("")
                             .Text("")
                             .Dword(0)
                             .GetBytes();
        // As a short tag, the word 0x8001 would mean a new object of class 1, so the
        // back-reference goes into a double word after 0x7FFF. There the top bit marks a class:
        // 0x80000000 plus 0x8002. The first rule needs no long form, because its class record
        // names the class instead of an index.
        EXPECT_EQ(Bytes(bytes.begin() + nAt, bytes.end()), expected);
    }

    CObjectPool loaded;
    CObList read1, read2;
    EXPECT_EQ(Read(
                  bytes,
                  [&](CArchive& ar) {
                      // Both lists are read through one archive in the order they were stored, or
                      // the back-reference would find no value at 0x8001.
                      read1.Serialize(ar);
                      read2.Serialize(ar);
                  },
                  &loaded),
              std::nullopt);
    ASSERT_EQ(read1.GetCount(), std::size_t(kValues));
    ASSERT_EQ(read2.GetCount(), 3u);
    // The same pointer, not an equal value: the long back-reference must lead to the object the
    // first list already holds.
    EXPECT_EQ(read2.GetAt(0), read1.GetTail());
    EXPECT_TRUE(read2.GetAt(1)->IsKindOf(&CRule::classInfo));
    EXPECT_TRUE(read2.GetAt(2)->IsKindOf(&CRule::classInfo));
    EXPECT_NE(read2.GetAt(1), read2.GetAt(2));
}

TEST(ArchiveObjects, CollectionsReadAsObjectsOfTheirOwn) {
    Bytes bytes = CByteWriter()
                      .Count(6)
                      .NewClass("CObArray")
                      .Count(2)
                      .Word(0x0000)
                      .Word(0x0002)
                      .NewClass("CStringList")
                      .Count(2)
                      .Text("a")
                      .Text("b")
                      .NewClass("CStringArray")
                      .Count(1)
                      .Text("c")
                      .NewClass("CMapStringToOb")
                      .Count(1)
                      .Text("k")
                      .Word(0x0004)
                      .NewClass("CMapStringToString")
                      .Count(1)
                      .Text("k")
                      .Text("v")
                      .NewClass("CObList")
                      .Count(0)
                      .GetBytes();
    CObjectPool pool;
    CObList list;
    // The outer list is serialized directly and takes no index. Each element then takes two, class
    // and object: the array is 2, the string list 4. Strings take none, so 0x0002 inside the array
    // is the array itself and 0x0004 in the map is the string list.
    EXPECT_EQ(Read(
                  bytes, [&](CArchive& ar) { list.Serialize(ar); }, &pool),
              std::nullopt);
    ASSERT_EQ(list.GetCount(), 6u);
    const char* names[] = {"CObArray",       "CStringList",        "CStringArray",
                           "CMapStringToOb", "CMapStringToString", "CObList"};
    // The casts below are unchecked and depend on these classes standing at these positions.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_STREQ(list.GetAt(i)->GetRuntimeClass()->m_lpszClassName, names[i]);
    auto* pArray = static_cast<CObArray*>(list.GetAt(0));
    EXPECT_EQ(pArray->GetAt(0), nullptr);
    EXPECT_EQ(pArray->GetAt(1), pArray);
    auto* pMap = static_cast<CMapStringToOb*>(list.GetAt(3));
    CObject* pFound = nullptr;
    EXPECT_TRUE(pMap->Lookup("k", pFound));
    // The map shares the string list that the outer list holds at position 1, and does not get a
    // copy of it.
    EXPECT_EQ(pFound, list.GetAt(1));
}
