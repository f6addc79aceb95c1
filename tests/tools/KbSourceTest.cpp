// The source form of knowledge bases and working memories: faults reported with their
// line, and the round trips source -> archive -> source -> archive.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "KbSourceArchive.h"
#include "KbSourceReader.h"
#include "KbSourceWriter.h"
#include "kb/Cluster.h"
#include "kb/Cp1256.h"
#include "kb/Doc2.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

namespace {

// Takes source text through the reader and the builder to archive bytes. The checks are EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value; after a failure
// it still goes on and returns whatever the document holds.
std::vector<std::uint8_t> BuildBytes(const std::string& strText) {
    CKbSource source;
    std::vector<CSourceError> listErrors;
    EXPECT_TRUE(ReadKbSource(strText, "t.yaml", source, listErrors));
    CZenkorDoc doc;
    EXPECT_TRUE(BuildKbDocument(source, doc, listErrors));
    // Reports errors one by one with their place, including those left in the list by a step that
    // returned true.
    for (const CSourceError& error : listErrors) ADD_FAILURE() << error.Format();
    return doc.StoreToBytes();
}

// Loads archive bytes and writes their source form.
std::string DumpBytes(const std::vector<std::uint8_t>& bytes) {
    // The way back: bytes to document, document to source form, source form to text. Together with
    // BuildBytes it closes the circle that the round trip tests walk.
    CZenkorDoc doc;
    EXPECT_TRUE(doc.OpenFromBytes(bytes, "t.KB")) << doc.GetOpenMessage();
    CKbSource source;
    std::vector<CSourceError> listErrors;
    EXPECT_TRUE(ReadKbDocument(doc, "t.KB", source, listErrors));
    return WriteKbSource(source);
}

// Building is tried only when reading succeeded, so one helper serves the faults of both steps;
// whichever step fails first supplies the message.
std::string FirstError(const std::string& strText) {
    CKbSource source;
    std::vector<CSourceError> listErrors;
    if (ReadKbSource(strText, "t.yaml", source, listErrors)) {
        CZenkorDoc doc;
        BuildKbDocument(source, doc, listErrors);
    }
    // The placeholder cannot match an expectation that starts with "t.yaml:", so a fault that goes
    // unnoticed fails its case with a readable text.
    return listErrors.empty() ? std::string("(no error)") : listErrors.front().Format();
}

// Every field the archive holds, name overrides, shared rules in the carried lists, and
// keys that share a bucket ("a" and "r" both fall into bucket 12, "b" into 13).
const char* const kFullSource = R"(header: [7, 4294967295]
inferences:
  run: [b, a]
  other: {name: renamed, clusters: []}
concepts:
  leaves:
    number: 25
    parent: 4
    caption: الأوراق
    text1: one
    text2: two
    properties:
      spots:
        caption: البقع
        prompt: ما البقع؟
        text1: carried
        type: Multi-Value
        default: ''
        numbers: [1, 2, 3, 4]
        values: {بقع صفراء: first, بقع بنية: ''}
        sources: [User, Rule]
      b: {type: real, default: '12.5'}
      a: {type: ''}
  empty: {number: 0}
  other: {name: differs, number: 3}
clusters:
  a:
    list1:
      - null
      - {rule: r}
      - {value: 'قيمة'}
    list2: [{rule: b}]
    rules:
      b: {if: '@leaves.spots=="بقع صفراء"', then: '@leaves.b=1;', number: 9}
      a: {if: '1==1', then: ''}
      r: {if: '@leaves.b>3', then: '@leaves.b=@leaves.b*2;', name: renamed}
  b: {rules: {}}
images:
  leaves: [one.GIF, 'two .GIF']
  odd: {key: no-suffix, files: []}
)";

TEST(KbSourceRoundTrip, DumpThenBuildGivesTheSameBytes) {
    const std::vector<std::uint8_t> bytes = BuildBytes(kFullSource);
    const std::string strDumped = DumpBytes(bytes);
    // Bytes are compared, not texts: the writer has its own layout and quoting, so the dump need
    // not look like kFullSource to mean the same.
    EXPECT_EQ(BuildBytes(strDumped), bytes) << strDumped;
    // Dumping is stable as well.
    EXPECT_EQ(DumpBytes(BuildBytes(strDumped)), strDumped);
}

TEST(KbSourceRoundTrip, KeepsEveryField) {
    CZenkorDoc doc;
    ASSERT_TRUE(doc.OpenFromBytes(BuildBytes(kFullSource), "t.KB"));
    EXPECT_EQ(doc.m_nHeader1, 7u);
    // The largest unsigned 32-bit value, which a signed or narrower field on the way would not
    // keep.
    EXPECT_EQ(doc.m_nHeader2, 4294967295u);
    const std::string strDumped = DumpBytes(BuildBytes(kFullSource));
    // The parts are in the writer's spelling, not that of kFullSource: the value written there in
    // quotes is expected as {value: قيمة}, and 'two .GIF' from the bracketed list as the item "-
    // two .GIF".
    for (const char* pszPart :
         {"text1: carried", "numbers: [1, 2, 3, 4]", "first", "sources: [User, Rule]", "number: 9",
          "name: renamed", "{rule: r}", "{value: قيمة}", "- null", "key: no-suffix",
          "type: Multi-Value", "- two .GIF", "name: differs", "default: '12.5'", "ما البقع؟"})
        EXPECT_NE(strDumped.find(pszPart), std::string::npos) << pszPart << "\n" << strDumped;
}

TEST(KbSourceRoundTrip, CarriedListsShareTheClustersRules) {
    CZenkorDoc doc;
    ASSERT_TRUE(doc.OpenFromBytes(BuildBytes(kFullSource), "t.KB"));
    CCluster* pCluster = nullptr;
    ASSERT_TRUE(doc.m_mapClusters.Lookup("a", pCluster));
    CRule* pRule = nullptr;
    ASSERT_TRUE(pCluster->m_mapRules.Lookup("r", pRule));
    // ASSERT, because the GetAt calls below need the entries to exist.
    ASSERT_EQ(pCluster->m_list1.GetCount(), 3u);
    // A null in the source stays an entry of its own, a null pointer, and keeps the places of
    // those after it.
    EXPECT_EQ(pCluster->m_list1.GetAt(0), nullptr);
    // Compares pointers: {rule: r} has to lead to the very object in the rule map, not to an equal
    // copy.
    EXPECT_EQ(pCluster->m_list1.GetAt(1), pRule);
}

TEST(KbSourceRoundTrip, RulesSharingABucketFireInSourceOrder) {
    // Written b, a, r: bucket 12 holds a and r, bucket 13 holds b.
    CZenkorDoc doc;
    ASSERT_TRUE(doc.OpenFromBytes(BuildBytes(kFullSource), "t.KB"));
    CCluster* pCluster = nullptr;
    ASSERT_TRUE(doc.m_mapClusters.Lookup("a", pCluster));
    std::vector<std::string> listOrder;
    for (const auto& [strKey, pObject] : pCluster->m_mapRules) listOrder.push_back(strKey);
    // The map is walked bucket by bucket, so b comes last although it was written first; within
    // bucket 12, a stays before r as in the source.
    EXPECT_EQ(listOrder, (std::vector<std::string>{"a", "r", "b"}));
}

TEST(KbSourceRoundTrip, EmptySourceIsTheSixteenByteKnowledgeBase) {
    const std::vector<std::uint8_t> bytes = BuildBytes("");
    // Empty text is a valid source, not a fault. Its archive is 16 zero bytes, and dumping those
    // gives empty text again, with no empty sections.
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(DumpBytes(bytes), "");
}

TEST(KbSourceRoundTrip, TextsAreStoredInTheArabicCodePage) {
    const std::vector<std::uint8_t> bytes =
        BuildBytes("concepts:\n  pods: {number: 1, caption: القرون}\n");
    const std::string strStored(bytes.begin(), bytes.end());
    // Looks for the caption in its stored form: the six letters take six bytes in Windows-1256 but
    // twelve in UTF-8, so a caption stored as UTF-8 would not be found.
    EXPECT_NE(strStored.find(Cp1256::FromUtf8("القرون")), std::string::npos);
}

TEST(KbSourceRoundTrip, SampleKnowledgeBase) {
    std::string strText;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadSourceFile(FULBEX_SAMPLE_SOURCE, strText, listErrors));
    const std::vector<std::uint8_t> bytes = BuildBytes(strText);
    // Only the bytes have to agree; the dump is free to differ from the sample in layout.
    EXPECT_EQ(BuildBytes(DumpBytes(bytes)), bytes);
}

TEST(WmSourceRoundTrip, SampleWorkingMemories) {
    std::string strText;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadSourceFile(FULBEX_SAMPLE_WM_SOURCE, strText, listErrors));
    // Used for the sample and again for its dump. Errors of every call gather in the outer
    // listErrors, which the last check of the test expects to be empty.
    auto build = [&](const std::string& strSource) {
        CWmSource source;
        EXPECT_TRUE(ReadWmSource(strSource, "wm.yaml", source, listErrors));
        CDoc2 doc;
        EXPECT_TRUE(BuildWmDocument(source, doc, listErrors));
        return doc.StoreToBytes();
    };
    const std::vector<std::uint8_t> bytes = build(strText);
    CDoc2 loaded;
    ASSERT_TRUE(loaded.OpenFromBytes(bytes, "Fulbex_WM.KB")) << loaded.GetOpenMessage();
    // A lower bound, so that the sample may gain working memories without breaking the test.
    EXPECT_GE(loaded.m_mapMemories.GetCount(), 3u);
    CWmSource source;
    ASSERT_TRUE(ReadWmDocument(loaded, "Fulbex_WM.KB", source, listErrors));
    EXPECT_EQ(build(WriteWmSource(source)), bytes);
    EXPECT_TRUE(listErrors.empty());
}

TEST(KbSourceReader, FaultsNameFileAndLine) {
    struct CCase {
        const char* pszSource;
        const char* pszError;
    };
    const CCase cases[] = {
        {"concepts:\n  a: [1,\n", "t.yaml:3: bad YAML"},
        {"concept:\n  a: {}\n", "t.yaml:1: knowledge base: unknown key \"concept\""},
        {"concepts:\n  a:\n    number: 1\n    colour: x\n",
         "t.yaml:4: concept \"a\": unknown key \"colour\""},
        {"concepts:\n  a:\n    number: one\n",
         "t.yaml:3: concept \"a\" number: expected a whole number"},
        {"concepts:\n  a:\n    number: -1\n",
         "t.yaml:3: concept \"a\" number: expected a whole number"},
        {"concepts:\n  a:\n    properties: [x]\n",
         "t.yaml:3: concept \"a\" properties: expected a mapping"},
        {"concepts:\n  a: {number: 1}\n  a: {number: 2}\n",
         "t.yaml:3: concepts: duplicate concept \"a\""},
        {"concepts:\n  a:\n    properties:\n      p: {values: [x, x]}\n",
         "t.yaml:4: concept \"a\" property \"p\" values: duplicate value \"x\""},
        {"concepts:\n  a:\n    properties:\n      p: {numbers: [1, 2]}\n",
         "t.yaml:4: concept \"a\" property \"p\" numbers: expected four numbers"},
        {"concepts:\n  a:\n    caption: [x]\n", "t.yaml:3: concept \"a\" caption: expected a text"},
        {"clusters:\n  c:\n    rules:\n      r: {if: '1==1', then: ''}\n      r: {if: '', then: "
         "''}\n",
         "t.yaml:5: cluster \"c\" rules: duplicate rule \"r\""},
        {"clusters:\n  c:\n    rules:\n      r: {when: '1==1'}\n",
         "t.yaml:4: cluster \"c\" rule \"r\": unknown key \"when\""},
        {"clusters:\n  c:\n    list1: [{rule: nothere}]\n    rules: {}\n",
         "t.yaml:3: cluster \"c\": list entry names the rule \"nothere\""},
        {"inferences:\n  i: [a]\n  i: [b]\n", "t.yaml:3: inferences: duplicate inference \"i\""},
        {"header: [1]\n", "t.yaml:1: header: expected two numbers"},
        {"- a\n- b\n", "t.yaml:1: knowledge base: expected a mapping"},
        {"concepts:\n  a:\n    number: 1\n    caption: 中文\n",
         "t.yaml:2: concept \"a\" caption: \"中文\" holds a character that the Arabic code page"},
    };
    for (const CCase& c : cases) {
        const std::string strError = FirstError(c.pszSource);
        // rfind with position 0 can match only at the start, so this is a prefix test: file, line
        // and the start of the message are fixed, the rest may vary.
        EXPECT_EQ(strError.rfind(c.pszError, 0), 0u) << c.pszSource << "\ngot: " << strError;
    }
}

TEST(KbSourceReader, DeepNestingIsAFaultNotACrash) {
    // 5000 lists inside each other: a reader that recursed once per level without a limit could
    // exhaust the stack.
    const std::string strSource =
        "concepts: " + std::string(5000, '[') + std::string(5000, ']') + "\n";
    EXPECT_EQ(FirstError(strSource), "t.yaml:1: bad YAML: lists and mappings nested too deeply");
}

TEST(KbSourceWriter, QuotedTextsReadBackUnchanged) {
    for (const char* psz : {"", "null", "~", "@a.b==\"x\"", "it's", "- item", " lead", "trail ",
                            "a: b", "#x", "tab\there", "line\nbreak", "ق", "12", "true", "[x]",
                            "a,b", "Root- Knot Nematoda 1.GIF"}) {
        // Each text is tried as a block value and inside a bracketed list, because the rules
        // differ: a,b is one plain text after "k: " but would split into two items within the
        // brackets.
        const std::string strYaml =
            "k: " + QuoteYaml(psz) + "\nf: [" + QuoteYaml(psz, true) + "]\n";
        YAML::Node node = YAML::Load(strYaml);
        // An empty value may come back as null and counts as the empty text. This hides no fault
        // for "null" or "~": unquoted they would also turn into the empty text and differ from
        // psz.
        EXPECT_EQ(node["k"].IsNull() ? std::string() : node["k"].Scalar(), psz) << strYaml;
        EXPECT_EQ(node["f"][0].IsNull() ? std::string() : node["f"][0].Scalar(), psz) << strYaml;
    }
}

}  // namespace

namespace {

// What a YAML 1.1 reader would take for a boolean or a number is quoted; the source
// form starts with its first section, not a blank line.
TEST(KbSourceWriter, Yaml11BooleansAndNumbersAreQuoted) {
    for (const char* psz :
         {"yes", "No", "on", "OFF", "y", "true", "12", "1.5", ".5", "+1", ".inf", "0x1F", "1_000"})
        EXPECT_EQ(QuoteYaml(psz).front(), '\'') << psz;
    // Plain texts stay unquoted: "yesterday" only begins like a boolean, so the whole word has to
    // decide.
    for (const char* psz : {"نعم", "yesterday", "leaves"}) EXPECT_EQ(QuoteYaml(psz), psz);
    CKbSource source;
    source.m_listConcepts.push_back(CSourceConcept{});
    source.m_listConcepts.back().m_strKey = source.m_listConcepts.back().m_strName = "a";
    const std::string strText = WriteKbSource(source);
    // Position 0 is required, so neither a blank line nor another section may come before the
    // concepts.
    EXPECT_EQ(strText.rfind("concepts:\n", 0), 0u) << strText;
}

// A source that is not UTF-8 is one error, at the first bad byte, whatever follows.
TEST(KbSourceReader, NotUtf8IsOneErrorAtTheFirstBadByte) {
    struct CCase {
        std::string strText;
        int nLine, nColumn;
    };
    const CCase kCases[] = {
        {"concepts:\n  leaves:\n    caption: caf\xE9\n    text1: \xE9\xE9\n", 3, 17},  // Latin-1
        {"concepts:\n  \xC7\xE1\xC3\xE6\xD1\xC7\xE3: {caption: \xC7}\n", 2, 3},  // Windows-1256
        {"concepts:\n  \xD8\xA7\xED\xA0\x80: {}\n", 2, 4},  // a surrogate in UTF-8 form
        {"a: \xC0\xAF\n", 1, 4},                            // an overlong form
    };
    for (const CCase& c : kCases) {
        CKbSource source;
        std::vector<CSourceError> listErrors;
        EXPECT_FALSE(ReadKbSource(c.strText, "w.yaml", source, listErrors));
        // ASSERT, because the lines below read entry 0.
        ASSERT_EQ(listErrors.size(), 1u) << c.strText;
        EXPECT_EQ(listErrors[0].m_nLine, c.nLine) << c.strText;
        EXPECT_EQ(listErrors[0].m_nColumn, c.nColumn) << c.strText;
        EXPECT_NE(listErrors[0].Format().find("not UTF-8"), std::string::npos);
    }
    // npos means that no bad byte was found. The text mixes characters of one, two, three and four
    // bytes.
    EXPECT_EQ(FirstNonUtf8Byte("ق€ok\xF0\x9F\x98\x80"), std::string::npos);
}

// A control character other than tab, line feed and carriage return is refused where it
// stands, never stored as something else (a NUL once became a backspace and a blank).
TEST(KbSourceReader, ControlCharactersAreRefusedWhereTheyStand) {
    using namespace std::string_literals;
    struct CCase {
        std::string strText;
        int nLine, nColumn;
        const char* pszCode;
    };
    // The s suffix keeps the whole literal; without it the string would end at the first NUL and
    // the case would test nothing. Columns count characters here too: the ق is one column, which
    // puts the 0x08 in column 16. The second case holds two NULs and still expects one error.
    const CCase kCases[] = {
        {"concepts:\n  leaves: {caption: \"a\0b\"}\n"s, 2, 23, "0x00"},
        {"concepts:\n  leaves: {caption: ab\0cd\0ef}\n"s, 2, 23, "0x00"},
        {"concepts:\n  ق: {caption: \x08}\n", 2, 16, "0x08"},
        {"a: \x1B[31m\n", 1, 4, "0x1B"},
        {"a: b\x7F\n", 1, 5, "0x7F"},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.pszCode);
        CKbSource source;
        std::vector<CSourceError> listErrors;
        EXPECT_FALSE(ReadKbSource(c.strText, "w.yaml", source, listErrors));
        ASSERT_EQ(listErrors.size(), 1u);
        EXPECT_EQ(listErrors[0].m_nLine, c.nLine);
        EXPECT_EQ(listErrors[0].m_nColumn, c.nColumn);
        EXPECT_NE(listErrors[0].m_strMessage.find(c.pszCode), std::string::npos)
            << listErrors[0].Format();
    }
    // Tab, line feed and carriage return are the YAML's own.
    CKbSource source;
    std::vector<CSourceError> listErrors;
    // The counterpart to the refusals: a tab inside a quoted text and CRLF line ends must pass.
    EXPECT_TRUE(ReadKbSource("concepts:\r\n  leaves: {caption: \"a\tb\"}\r\n", "w.yaml", source,
                             listErrors))
        << (listErrors.empty() ? "" : listErrors[0].Format());
}

}  // namespace
