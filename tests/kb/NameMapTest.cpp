// The 17-bucket name map: hash, placement and iteration order, on which rule firing and
// every list order depend.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "KbFixture.h"
#include "kb/MapStringToOb.h"
#include "kb/MapStringToString.h"
#include "kb/NameMap.h"

using namespace Fixture;

namespace {

std::vector<std::string> Keys(const CMapStringToString& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

std::vector<std::string> KeysByPosition(const CMapStringToString& map) {
    std::vector<std::string> keys;
    std::string key, value;
    for (CMapPosition pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

TEST(NameMap, BucketsUseTheSignedByteHash) {
    struct Case {
        std::string key;
        std::uint32_t nBucket;
    } cases[] = {
        {"", 0},
        {"a", 12},
        {"b", 13},
        {"r", 12},
        {Cp1256Of("با"), 0},  // 0xC8 0xC7: bucket 16 if the bytes were taken unsigned
        {"disorders-confirmed", CNameMap<int>::HashKey("disorders-confirmed") % 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CMapStringToOb::BucketOf(c.key), c.nBucket);
    }
    EXPECT_EQ(Cp1256Of("با"), "\xC8\xC7");
    // h = -56 * 33 - 57 in wrapping 32-bit arithmetic.
    EXPECT_EQ(CNameMap<int>::HashKey("\xC8\xC7"), 0xFFFFF88Fu);
}

TEST(NameMap, IterationIsBucketOrderThenNewestFirst) {
    struct Case {
        std::vector<std::string> inserted;
        std::vector<std::string> iterated;
    } cases[] = {
        {{"b", "a", "r"}, {"r", "a", "b"}},
        {{"r", "a", "b"}, {"a", "r", "b"}},
        {{"b", Cp1256Of("با"), "a"}, {Cp1256Of("با"), "a", "b"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        CMapStringToString map;
        for (const auto& key : c.inserted) map.SetAt(key, "v");
        EXPECT_EQ(Keys(map), c.iterated);
        EXPECT_EQ(KeysByPosition(map), c.iterated);
        EXPECT_EQ(map.GetCount(), c.inserted.size());
    }
}

TEST(NameMap, ReplacingKeepsThePlaceAndRemovingUnlinks) {
    CMapStringToString map;
    map.SetAt("a", "1");
    map.SetAt("r", "2");
    map.SetAt("a", "3");  // replaced, stays behind "r"
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"r", "a"}));
    EXPECT_EQ(*map.Find("a"), "3");
    EXPECT_EQ(map.GetCount(), 2u);

    EXPECT_TRUE(map.RemoveKey("r"));
    EXPECT_FALSE(map.RemoveKey("r"));
    map.SetAt("b", "4");
    map.SetAt("r", "5");  // new again: front of bucket 12
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"r", "a", "b"}));

    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(Keys(map), std::vector<std::string>{});
    EXPECT_FALSE(map.GetStartPosition());
}

TEST(NameMap, KeysCompareByteForByte) {
    CMapStringToString map;
    map.SetAt("User", "1");
    std::string value = "unchanged";
    EXPECT_FALSE(map.Lookup("user", value));
    EXPECT_EQ(value, "unchanged");
    EXPECT_TRUE(map.Lookup("User", value));
    EXPECT_EQ(value, "1");
}

TEST(NameMap, TypedLookupLeavesTheCursorWhenAbsentOrOfAnotherClass) {
    CValue value;
    CRule rule;
    CMapStringToOb map;
    map.SetAt("v", &value);
    map.SetAt("r", &rule);
    CRule other;
    CRule* pCursor = &other;
    EXPECT_FALSE(map.Lookup("missing", pCursor));
    EXPECT_FALSE(map.Lookup("v", pCursor));  // a CValue is no CRule
    EXPECT_EQ(pCursor, &other);
    EXPECT_TRUE(map.Lookup("r", pCursor));
    EXPECT_EQ(pCursor, &rule);
}

TEST(NameMap, StoredPairsRepeatingAKeyKeepTheFirstPlaceAndTheLastValue) {
    // "r" stored first, then "a", then "r" again: one entry for "r", value "2", and "a"
    // (inserted after the first "r") ahead of it in bucket 12.
    Bytes bytes = CByteWriter()
                      .Count(3)
                      .Text("r")
                      .Text("1")
                      .Text("a")
                      .Text("x")
                      .Text("r")
                      .Text("2")
                      .GetBytes();
    CObjectPool pool;
    CArchive ar(bytes, pool);
    CMapStringToString map;
    map.Serialize(ar);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "r"}));
    EXPECT_EQ(*map.Find("r"), "2");
    EXPECT_EQ(map.GetCount(), 2u);
}

TEST(NameMap, StoringWritesIterationOrder) {
    CMapStringToString map;
    map.SetAt("b", "1");
    map.SetAt("a", "2");
    map.SetAt("r", "3");
    Bytes bytes;
    CArchive ar(bytes);
    map.Serialize(ar);
    EXPECT_EQ(bytes, CByteWriter()
                         .Count(3)
                         .Text("r")
                         .Text("3")
                         .Text("a")
                         .Text("2")
                         .Text("b")
                         .Text("1")
                         .GetBytes());
}

TEST(NameMap, SixteenBitKeysSurviveTheObjectsReadAfterThem) {
    // Key "با" in the 16-bit form, and its object's own text in the same form.
    Bytes bytes = CByteWriter()
                      .Count(2)
                      .Byte(0xFF)
                      .Word(0xFFFE)
                      .Byte(2)
                      .Raw({0x28, 0x06, 0x27, 0x06})
                      .NewClass("CValue")
                      .Byte(0xFF)
                      .Word(0xFFFE)
                      .Byte(1)
                      .Raw({0x41, 0x00})
                      .Text("b")
                      .Word(0x0002)
                      .GetBytes();
    CObjectPool pool;
    CArchive ar(bytes, pool);
    CMapStringToOb map;
    map.Serialize(ar);
    CValue* pValue = nullptr;
    ASSERT_TRUE(map.Lookup("\xC8\xC7", pValue));
    EXPECT_EQ(pValue->GetText(), "A");
    std::vector<std::string> keys;
    for (const auto& [key, p] : map) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"\xC8\xC7", "b"}));
}

TEST(NameMap, LargeMapsKeepTheirOrderAndFindEveryKey) {
    // Past a few dozen entries lookups go through an extra index; order and replacement
    // must not change.
    CMapStringToString large, order;
    for (int i = 0; i < 3000; ++i) large.SetAt("k" + std::to_string(i), std::to_string(i));
    large.SetAt("k7", "again");
    EXPECT_TRUE(large.RemoveKey("k11"));
    EXPECT_EQ(large.GetCount(), 2999u);
    for (int i = 0; i < 3000; ++i) {
        auto p = large.Find("k" + std::to_string(i));
        if (i == 11) {
            EXPECT_FALSE(p);
        } else {
            ASSERT_TRUE(p) << i;
            EXPECT_EQ(*p, i == 7 ? "again" : std::to_string(i));
        }
    }
    // The same keys in a chain-only order: bucket order, newest first in each bucket.
    std::vector<std::vector<std::string>> buckets(17);
    for (int i = 0; i < 3000; ++i) {
        std::string key = "k" + std::to_string(i);
        if (i != 11)
            buckets[CMapStringToString::BucketOf(key)].insert(
                buckets[CMapStringToString::BucketOf(key)].begin(), key);
    }
    std::vector<std::string> expected;
    for (const auto& bucket : buckets)
        expected.insert(expected.end(), bucket.begin(), bucket.end());
    EXPECT_EQ(Keys(large), expected);
    // A removed entry's room is taken by the next new key, which is found as well.
    large.SetAt("new", "n");
    ASSERT_TRUE(large.Find("new"));
    EXPECT_EQ(*large.Find("new"), "n");
    EXPECT_EQ(large.GetCount(), 3000u);
}

TEST(NameMap, LargeMapsFindEveryKeyThroughManyRemovals) {
    // Removing from the index moves later entries back: after any mix of new,
    // replaced and removed keys, every present key is found and no removed one.
    std::mt19937 random(7);
    // Scattered keys: consecutive ones would take evenly spaced places and never collide.
    std::vector<std::string> keys;
    for (int k = 0; k < 400; ++k) keys.push_back(std::to_string(random()));
    CNameMap<int> map;
    std::map<std::string, int> expected;
    for (int n = 0; n < 20000; ++n) {
        const std::string& key = keys[random() % keys.size()];
        if (random() % 3 == 0) {
            EXPECT_EQ(map.RemoveKey(key), expected.erase(key) == 1) << n;
        } else {
            map.SetAt(key, n);
            expected[key] = n;
        }
        if (n % 97 != 0)
            continue;
        ASSERT_EQ(map.GetCount(), expected.size()) << n;
        for (const std::string& probe : keys) {
            auto it = expected.find(probe);
            const int* p = map.Find(probe);
            ASSERT_EQ(p != nullptr, it != expected.end()) << n << " " << probe;
            if (p) {
                ASSERT_EQ(*p, it->second) << n << " " << probe;
            }
        }
    }
}

TEST(NameMap, TextMapKeepsEveryTextThroughReplacingRemovingAndCopying) {
    // Replacing with longer values and removing leave unused bytes behind, which are
    // packed away from time to time; texts taken from the map itself may be set back.
    CMapStringToString map;
    for (int i = 0; i < 40; ++i) map.SetAt("k" + std::to_string(i), "");
    for (int round = 0; round < 50; ++round)
        for (int i = 0; i < 40; i += 3)
            map.SetAt("k" + std::to_string(i), std::string(round + i % 7, 'a' + i % 26));
    for (int i = 1; i < 40; i += 3) EXPECT_TRUE(map.RemoveKey("k" + std::to_string(i)));
    map.SetAt("k2", *map.Find("k0"));  // a view of the map's own bytes
    map.SetAt(std::string(300, 'x'), *map.Find("k3"));
    for (const auto& [key, value] : map) map.SetAt(key, value);  // nothing moves or grows

    CMapStringToString copy;
    copy = map;
    for (const CMapStringToString* p : {&map, &copy}) {
        EXPECT_EQ(p->GetCount(), 28u);  // 27 of the 40, and the long key
        for (int i = 0; i < 40; ++i) {
            auto value = p->Find("k" + std::to_string(i));
            if (i % 3 == 1) {
                EXPECT_FALSE(value) << i;
                continue;
            }
            ASSERT_TRUE(value) << i;
            std::string expected = i % 3 == 0 ? std::string(49 + i % 7, 'a' + i % 26) : "";
            if (i == 2)
                expected = std::string(49, 'a');
            EXPECT_EQ(*value, expected) << i;
        }
        EXPECT_EQ(*p->Find(std::string(300, 'x')), std::string(52, 'd'));
    }
    EXPECT_EQ(Keys(copy), Keys(map));
}
