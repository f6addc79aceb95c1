// lint on small faulty sources: one row per finding, with its level and line.
#include <gtest/gtest.h>

#include "KbLint.h"
#include "KbSourceReader.h"

namespace {

// A little knowledge base every row adds its fault to.
const char* const kBase = R"(concepts:
  leaves:
    number: 25
    caption: الأوراق
    properties:
      spots: {caption: البقع, type: Multi-Value, values: [صفراء, بنية], sources: [User]}
      colour: {caption: اللون, type: nominal, values: [أخضر, أصفر], sources: [User]}
      size: {caption: الحجم, type: real, sources: [Rule]}
      count: {caption: العدد, type: integer, default: '3'}
  disorders:
    number: 1
    properties:
      suspected: {type: Multi-Value, values: [الصدأ]}
)";

struct CRow {
    const char* pszName;
    const char* pszExtra;  // appended to kBase
    CLintFinding::Level level;
    int nLine;
    const char* pszMessage;  // a part of the finding's text
};

using L = CLintFinding::Level;

const CRow kRows[] = {
    {"unknown concept",
     "clusters:\n  c:\n    rules:\n      r: {if: '@leafs.spots==\"صفراء\"', then: ''}\n", L::Error,
     17, "names the concept \"leafs\", which does not exist"},
    {"unknown property",
     "clusters:\n  c:\n    rules:\n      r: {if: '@leaves.spot==\"صفراء\"', then: ''}\n", L::Error,
     17, "names the property \"spot\", which concept \"leaves\" does not have"},
    {"unknown property in an action",
     "clusters:\n  c:\n    rules:\n      r: {if: '1==1', then: '@leaves.sizes=3;'}\n", L::Error, 17,
     "action: \"@leaves.sizes\" names the property \"sizes\""},
    {"arithmetic reads a missing slot",
     "clusters:\n  c:\n    rules:\n      r: {if: '1==1', then: '@leaves.size=@leaves.width*2;'}\n",
     L::Error, 17, "reads \"@leaves.width\", which does not exist"},
    {"type outside the six", "  extra:\n    number: 9\n    properties:\n      p: {type: text}\n",
     L::Error, 17, "type \"text\" is not one of"},
    {"value not allowed in a condition",
     "clusters:\n  c:\n    rules:\n      r: {if: '@leaves.spots==\"حمراء\"', then: ''}\n", L::Error,
     17, "\"حمراء\" is not among the allowed values of \"@leaves.spots\""},
    {"value not allowed in an action",
     "clusters:\n  c:\n    rules:\n      r: {if: '1==1', then: "
     "'@disorders.suspected=\"البياض\";'}\n",
     L::Error, 17, "action: \"البياض\" is not among the allowed values"},
    {"nominal value without quotes",
     "clusters:\n  c:\n    rules:\n      r: {if: '@leaves.colour==أخضر', then: ''}\n", L::Error, 17,
     "is nominal and must be compared with a value in double quotes"},
    {"assigned value without quotes",
     "clusters:\n  c:\n    rules:\n      r: {if: '1==1', then: '@leaves.spots=صفراء;'}\n", L::Error,
     17, "the value assigned to \"@leaves.spots\" must be in double quotes"},
    {"multi-value compared by order",
     "clusters:\n  c:\n    rules:\n      r: {if: '@leaves.spots>\"صفراء\"', then: ''}\n", L::Error,
     17, "only == and != test whether a value is among its values"},
    {"name that begins another",
     "  extra:\n    number: 9\n    properties:\n      spot: {type: real}\n      spots: {type: "
     "real}\n",
     L::Error, 17, "the name is the beginning of \"spots\""},
    {"blank before an operator in Confirm",
     "clusters:\n  Confirm:\n    rules:\n      r: {if: '@leaves.spots ==\"صفراء\"', then: ''}\n",
     L::Error, 17, "a blank inside \"@leaves.spots\" or before its operator"},
    {"blank before an operator elsewhere",
     "clusters:\n  c:\n    rules:\n      r: {if: '@leaves.spots ==\"صفراء\"', then: ''}\n",
     L::Warning, 17, "a blank inside \"@leaves.spots\""},
    {"inference names a missing cluster", "inferences:\n  pridect: [nothere]\n", L::Error, 15,
     "names the cluster \"nothere\", which does not exist"},
    {"caption used twice", "  other: {number: 7, caption: الأوراق}\n", L::Error, 14,
     "the caption \"الأوراق\" is also the caption of \"leaves\""},
    {"user property without values",
     "  extra:\n    number: 9\n    properties:\n      p: {type: Multi-Value, sources: [User]}\n",
     L::Warning, 17, "no allowed values to pick"},
    {"diagnosis prompts for a user property",
     "inferences:\n  pridect: [p]\nclusters:\n  p:\n    rules:\n      r: {if: "
     "'@leaves.colour==\"أخضر\"', then: ''}\n",
     L::Warning, 19, "would ask the grower for \"@leaves.colour\""},
    {"diagnosis prompts for a value nobody concludes",
     "inferences:\n  Confirm: [Confirm]\nclusters:\n  Confirm:\n    rules:\n      r: {if: "
     "'@leaves.size>3', then: ''}\n",
     L::Warning, 19, "would ask for \"@leaves.size\", which no rule concludes"},
    {"parenthesis inside an askable clause",
     "clusters:\n  c:\n    rules:\n      r: {if: '(@leaves.size>3||1==1)', then: ''}\n", L::Warning,
     17, "holds a parenthesis"},
    {"nominal default read without quotes",
     "  extra:\n    number: 9\n    properties:\n      season: {type: nominal, default: صيفي, "
     "values: [صيفي]}\nclusters:\n  c:\n    rules:\n      r: {if: '@extra.season==\"صيفي\"', then: "
     "''}\n",
     L::Warning, 21, "gets its default \"صيفي\" without quotes"},
    {"reference without a dot",
     "clusters:\n  c:\n    rules:\n      r: {if: '@leaves==1', then: ''}\n", L::Error, 17,
     "'@' without a '.'"},
    {"assignment without '='",
     "clusters:\n  c:\n    rules:\n      r: {if: '1==1', then: '@leaves.size 3;'}\n", L::Error, 17,
     "is not followed by '='"},
    {"pictures of no concept", "images:\n  nobody: [a.GIF]\n", L::Warning, 15,
     "the key is not the name of a concept"},
    {"expected pest that nothing confirms",
     "clusters:\n  pridect:\n    rules:\n      r: {if: '@leaves.spots==\"صفراء\"', then: "
     "'@disorders.suspected=\"الصدأ\";'}\n  Confirm: {rules: {}}\n",
     L::Warning, 17,
     "the pest \"الصدأ\" can be expected, but no rule of the cluster \"Confirm\" confirms it"},
    {"pest confirmed only by what the prediction offers",
     "clusters:\n  pridect:\n    rules:\n      r: {if: '@leaves.spots==\"صفراء\"', then: "
     "'@disorders.suspected=\"الصدأ\";'}\n  Confirm:\n    rules:\n      c: {if: "
     "'@leaves.spots==\"صفراء\"&&@leaves.spots==\"بنية\"', then: "
     "'@disorders.confirmed=\"الصدأ\";'}\n",
     L::Warning, 20, "the pest \"الصدأ\" cannot be confirmed once the grower has recorded"},
    {"phenomenon no rule reads", "", L::Warning, 6,
     "the grower may pick \"بنية\", but no rule reads it"},
#define PEST_WITHOUT_COVERAGE                                                                 \
    "      confirmed: {type: Multi-Value, values: [الصدأ]}\n  Rust: {number: 101, caption: "    \
    "الصدأ}\nclusters:\n  pridect:\n    rules:\n      r: {if: '@leaves.spots==\"صفراء\"', "    \
    "then: '@disorders.suspected=\"الصدأ\";'}\n"
    {"pest without material", PEST_WITHOUT_COVERAGE, L::Warning, 15, "has no material"},
    {"pest without advice", PEST_WITHOUT_COVERAGE, L::Warning, 15, "has no advice"},
    {"pest without a young-plant picture", PEST_WITHOUT_COVERAGE, L::Warning, 15,
     "none of its pictures is one of the twelve"},
    {"material caption begins another",
     "  Pesticide:\n    number: 2\n    properties:\n      PesticiedsName: {type: Multi-Value, "
     "values: [كبريت, كبريت ميكروني]}\n",
     L::Warning, 17, "the material \"كبريت ميكروني\" begins with the material \"كبريت\""},
    {"missing screen name", "", L::Warning, 0,
     "no inference \"CalculateAge\", which the screens run"},
    {"missing slot the screens read", "", L::Warning, 10, "no property \"confirmed\""},
    {"missing material properties",
     "  BeanSpider:\n    number: 141\n    properties:\n      Treated_By: {type: Multi-Value, "
     "values: [كبريت]}\n  Sulfur: {number: 201, caption: كبريت}\n",
     L::Warning, 18, "the material has no default \"Concentration\""},
};

TEST(Lint, OneFindingPerFault) {
    for (const CRow& row : kRows) {
        CKbSource source;
        std::vector<CSourceError> listErrors;
        ASSERT_TRUE(ReadKbSource(std::string(kBase) + row.pszExtra, "t.yaml", source, listErrors))
            << row.pszName << ": " << (listErrors.empty() ? "" : listErrors[0].Format());
        bool bFound = false;
        std::string strAll;
        for (const CLintFinding& finding : LintKb(source)) {
            strAll += finding.Format("t.yaml") + "\n";
            bFound = bFound || (finding.m_level == row.level && finding.m_nLine == row.nLine &&
                                finding.Format("t.yaml").find(row.pszMessage) != std::string::npos);
        }
        EXPECT_TRUE(bFound) << row.pszName << ": expected line " << row.nLine << " \""
                            << row.pszMessage << "\"\n"
                            << strAll;
    }
}

TEST(Lint, BaseHasNoRuleFindings) {
    CKbSource source;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadKbSource(kBase, "t.yaml", source, listErrors));
    for (const CLintFinding& finding : LintKb(source))
        EXPECT_EQ(finding.m_level, L::Warning) << finding.Format("t.yaml");
}

// The sample's way out of a dead end: a sign that only the confirmation phase offers, and
// a pest seen only on pods, which a young plant does not show, needs no young picture.
TEST(Lint, ConfirmationSignAndPodsOnlyPestAreClean) {
    const std::string strExtra =
        "      confirmed: {type: Multi-Value, values: [الصدأ]}\n"
        "  pods: {number: 27, caption: القرون, properties: {symptoms: {type: Multi-Value, values: "
        "[ثقوب], sources: [User]}, check: {type: Multi-Value, values: [يرقة]}}}\n"
        "  Rust: {number: 101, caption: الصدأ}\n"
        "clusters:\n  pridect:\n    rules:\n      r: {if: '@pods.symptoms==\"ثقوب\"', then: "
        "'@disorders.suspected=\"الصدأ\";'}\n  Confirm:\n    rules:\n      c: {if: "
        "'@pods.symptoms==\"ثقوب\"&&@pods.check==\"يرقة\"', then: "
        "'@disorders.confirmed=\"الصدأ\";'}\n";
    CKbSource source;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadKbSource(std::string(kBase) + strExtra, "t.yaml", source, listErrors));
    for (const CLintFinding& finding : LintKb(source)) {
        EXPECT_EQ(finding.m_strMessage.find("cannot be confirmed"), std::string::npos)
            << finding.Format("t.yaml");
        EXPECT_EQ(finding.m_strMessage.find("the twelve"), std::string::npos)
            << finding.Format("t.yaml");
    }
}

TEST(Lint, MissingPictureFileIsAnError) {
    CKbSource source;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadKbSource(std::string(kBase) + "images:\n  leaves: [nowhere.GIF]\n", "t.yaml",
                             source, listErrors));
    CLintOptions options;
    options.m_strImageDir = ".";
    bool bFound = false;
    for (const CLintFinding& finding : LintKb(source, options))
        bFound =
            bFound || (finding.m_level == L::Error &&
                       finding.m_strMessage.find("\"nowhere.GIF\" is not in") != std::string::npos);
    EXPECT_TRUE(bFound);
}

}  // namespace
