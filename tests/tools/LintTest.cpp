// lint on small faulty sources: one row per finding, with its level and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include "KbLint.h"
#include "KbSourceReader.h"
#include "kb/ImageOb.h"

#include <filesystem>
#include <fstream>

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

// The finding a row asks for has to match in level, line and text at once. Other findings of the
// same source are ignored, so a row says nothing about how many there are.
struct CRow {
    const char* pszName;
    // kBase ends with a line break inside the properties of disorders, so the indentation of this
    // text decides where it lands: six blanks add a property to disorders, two blanks open another
    // concept, and none starts a new top-level section such as clusters or images. An empty string
    // lints the base alone.
    const char* pszExtra;  // appended to kBase
    // Part of the expectation, because one fault can weigh differently by place: the blank before
    // "==" is an Error in the cluster Confirm and a Warning in the cluster c.
    CLintFinding::Level level;
    int nLine;
    // Looked for in the whole formatted line, so it may be a fragment from the middle of a
    // sentence. It should be long enough to fit only the finding meant, since several rows expect
    // the same level and line.
    const char* pszMessage;  // a part of the finding's text
};

using L = CLintFinding::Level;

// A line added to kBase or taken from it shifts nearly every number here, and the fixed lines in
// the later tests too. Rows with empty extra text rest on gaps in the base: no rule reads the
// second value of spots, no inference is defined, and disorders has no "confirmed". The three
// macros among the rows hold sources that several cases share; as string literals they join with
// whatever literal follows them.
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
#define PEST_WITHOUT_COVERAGE                                                                         \
    "      confirmed: {type: Multi-Value, values: [الصدأ]}\n  Rust: {number: 101, caption: "     \
    "الصدأ}\nclusters:\n  pridect:\n    rules:\n      r: {if: '@leaves.spots==\"صفراء\"', " \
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
#define TEBUCONAZOLE(METHOD)                                                                    \
    "  Pesticide:\n    number: 2\n    properties:\n      PesticiedsName: {type: Multi-Value, "   \
    "values: [تيبوكونازول]}\n  Tebuconazole:\n    number: 203\n    caption: تيبوكونازول\n"      \
    "    properties:\n      Application_Method: {type: string, default: '" METHOD "'}\n"
    {"long waiting period without a harvest line",
     TEBUCONAZOLE("رش. فترة الأمان 14 يوماً قبل الجمع."), L::Warning, 18,
     "has a waiting period of 14 days"},
#define SPRAYED_PEST                                                                            \
    "      confirmed: {type: Multi-Value, values: [الصدأ]}\n  Rust: {number: 101, caption: "     \
    "الصدأ}\n  Tebuconazole: {number: 203, caption: تيبوكونازول, properties: "                  \
    "{Application_Method: {type: string, default: 'FRAC 3'}}}\nclusters:\n  Treated_By:\n"      \
    "    rules:\n      t: {if: '1==1', then: '@Rust.Treated_By=\"تيبوكونازول\";'}\n"
    {"sprayed pest without safety advice", SPRAYED_PEST, L::Warning, 15,
     "none of its advice begins with \"للسلامة\""},
    {"sign over 45 characters",
     "  stems: {number: 24, properties: {lesions: {type: Multi-Value, values: "
     "['نمو أبيض كالمروحة عند سطح التربة مع حبيبات صغيرة'], sources: [User]}}}\n",
     L::Warning, 14, "has 48 characters"},
};

// Lints each row's source separately, so a fault in one row cannot hide or cause a finding in
// another.
TEST(Lint, OneFindingPerFault) {
    for (const CRow& row : kRows) {
        CKbSource source;
        std::vector<CSourceError> listErrors;
        // The fault must pass the reader and be left for lint to find. If the reader refuses a
        // source, the ASSERT ends the whole test there, with the row's name and the reader's first
        // error, and the rows after it are not tried.
        ASSERT_TRUE(ReadKbSource(std::string(kBase) + row.pszExtra, "t.yaml", source, listErrors))
            << row.pszName << ": " << (listErrors.empty() ? "" : listErrors[0].Format());
        // Set once one finding fits; the loop still runs to the end so that strAll holds all
        // findings for the failure message.
        bool bFound = false;
        std::string strAll;
        for (const CLintFinding& finding : LintKb(source)) {
            strAll += finding.Format("t.yaml") + "\n";
            bFound = bFound || (finding.m_level == row.level && finding.m_nLine == row.nLine &&
                                finding.Format("t.yaml").find(row.pszMessage) != std::string::npos);
        }
        // An EXPECT, so one missing finding does not stop the remaining rows. The list printed
        // with it shows whether the finding is absent or has only moved or changed its wording.
        EXPECT_TRUE(bFound) << row.pszName << ": expected line " << row.nLine << " \""
                            << row.pszMessage << "\"\n"
                            << strAll;
    }
}

// Backs the table above: as the bare base gives no Error, an Error found in a row comes from the
// text that row adds. Warnings are let through because the base does cause some, as the rows with
// empty extra text expect.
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
    // Mirrors two failing rows of kRows with one change each. There, the second sign asked for in
    // Confirm belongs to spots, which has the source User; here it belongs to check, which names
    // no source. There, the rust is expected from a sign on leaves; here from one on pods. The
    // first line, with six blanks, still belongs to disorders, and "pods" opens a concept of its
    // own.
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
        // Only the two findings in question are ruled out, by a fragment of their text. Others may
        // appear, for instance that the rust has no advice.
        EXPECT_EQ(finding.m_strMessage.find("cannot be confirmed"), std::string::npos)
            << finding.Format("t.yaml");
        // A fragment of "none of its pictures is one of the twelve". The source has no images
        // section at all, so it is the pods that must keep this finding away, not a picture.
        EXPECT_EQ(finding.m_strMessage.find("the twelve"), std::string::npos)
            << finding.Format("t.yaml");
    }
}

// What answers each of the checks above: the harvest line or a waiting period of 3 days,
// the safety advice, a cure-less pest that says so, and a sign of exactly 45 characters.
TEST(Lint, AnsweredTreatmentFindingsAreClean) {
    // Each case is the counterpart of a row in kRows, with the fault answered. SPRAYED_PEST ends
    // inside its clusters section, which is why the text after it can go on with a further
    // cluster, Recommend, at two blanks.
    const struct {
        const char* pszName;
        std::string strExtra;
        // Text that no finding may contain. A check for absence would also pass if the wording of
        // the finding changed, so each fragment is also part of a message that kRows expects to be
        // present: "waiting period" occurs in "has a waiting period of 14 days", and "characters"
        // in "has 48 characters". A reworded message must be changed in both places.
        const char* pszAbsent;
    } kCases[] = {
        {"harvest line", TEBUCONAZOLE("فترة الأمان 14 يوماً قبل الجمع، لا تستخدم بعد بدء الجمع."),
         "waiting period"},
        {"short waiting period", TEBUCONAZOLE("فترة الأمان 3 أيام قبل الجمع."), "waiting period"},
        {"safety advice",
         SPRAYED_PEST "  Recommend:\n    rules:\n      a: {if: '@disorders.confirmed==\"الصدأ\"', "
                      "then: '@Advices.Value=\"للسلامة عند الرش: قفازات\";'}\n",
         "begins with \"للسلامة\""},
        {"no cure",
         "      confirmed: {type: Multi-Value, values: [الصدأ]}\n  Rust: {number: 101, caption: "
         "الصدأ}\nclusters:\n  Recommend:\n    rules:\n      a: {if: "
         "'@disorders.confirmed==\"الصدأ\"', then: '@Advices.Value=\"لا علاج للمصاب\";'}\n",
         "has no material"},
        {"45 characters",
         "  stems: {number: 24, properties: {lesions: {type: Multi-Value, values: "
         "['نمو أبيض كالمروحة عند سطح التربة وحبيبات صغير'], sources: [User]}}}\n",
         "characters"},
    };
    // The limits are tested from both sides together with kRows: 14 days is reported and 3 is not,
    // a sign of 48 characters is reported and one of 45 is not. The letters are Arabic, two bytes
    // each in UTF-8, so a length counted in bytes would fail the last case.
    for (const auto& testCase : kCases) {
        CKbSource source;
        std::vector<CSourceError> listErrors;
        ASSERT_TRUE(ReadKbSource(std::string(kBase) + testCase.strExtra, "t.yaml", source, listErrors))
            << testCase.pszName;
        for (const CLintFinding& finding : LintKb(source))
            EXPECT_EQ(finding.m_strMessage.find(testCase.pszAbsent), std::string::npos)
                << testCase.pszName << ": " << finding.Format("t.yaml");
    }
}

TEST(Lint, MissingPictureFileIsAnError) {
    CKbSource source;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadKbSource(std::string(kBase) + "images:\n  leaves: [nowhere.GIF]\n", "t.yaml",
                             source, listErrors));
    // Picture files are looked up in the folder given here. "." is the folder the test runs in,
    // which must hold no nowhere.GIF.
    CLintOptions options;
    options.m_strImageDir = ".";
    bool bFound = false;
    for (const CLintFinding& finding : LintKb(source, options))
        bFound =
            bFound || (finding.m_level == L::Error &&
                       finding.m_strMessage.find("\"nowhere.GIF\" is not in") != std::string::npos);
    EXPECT_TRUE(bFound);
}

// A name that leaves the pictures' folder is an error even where a file answers to it (the
// program would show that outside file otherwise); lint and the page decide alike.
TEST(Lint, PictureNamesOutsideTheFolderAreErrors) {
    namespace fs = std::filesystem;
    // The process number keeps two test runs at the same time from sharing, and removing, one
    // folder.
    const fs::path root = fs::temp_directory_path() / ("lint-pictures-" + std::to_string(::getpid()));
    // "sub" is needed twice: it holds the one permitted picture, and "sub/../../evil.png" can only
    // be followed on disk if "sub" exists.
    fs::create_directories(root / "image" / "sub");
    // Lies beside "image", not in it, so the names that lead out reach a real file and cannot be
    // reported merely as missing. The unnamed stream is closed at the end of the statement, so the
    // file is complete before lint looks.
    std::ofstream(root / "evil.png") << "x";
    std::ofstream(root / "image" / "sub" / "ok.GIF") << "x";
    const std::string strAbsolute = (root / "evil.png").string();
    // Four ways out and one way to stay in. From "image", "sub/../../evil.png" goes down one
    // folder and up two, ending at evil.png in root. The second name uses a backslash, which is no
    // separator on Linux but must be refused all the same.
    const std::vector<std::string> names = {"../evil.png", "..\\evil.png", strAbsolute,
                                            "sub/../../evil.png", "sub/ok.GIF"};
    // The names go between single quotes, where YAML leaves a backslash as it is; in double quotes
    // it would start an escape. The comma left after the last name is allowed in a YAML list of
    // this form.
    std::string strImages = "images:\n  leaves: [";
    for (const std::string& strName : names)
        strImages += "'" + strName + "', ";
    strImages += "]\n";
    CKbSource source;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadKbSource(std::string(kBase) + strImages, "t.yaml", source, listErrors));
    CLintOptions options;
    options.m_strImageDir = (root / "image").string();
    // Linted once for all five names, so the loop below has to tell the findings apart by the name
    // in their text.
    const std::vector<CLintFinding> findings = LintKb(source, options);
    for (const std::string& strName : names) {
        SCOPED_TRACE(strName);
        bool bOutside = false;
        for (const CLintFinding& finding : findings)
            bOutside = bOutside ||
                       (finding.m_level == L::Error &&
                        finding.m_strMessage.find(strName + "\" reaches out") != std::string::npos);
        // Two checks on purpose. This one holds lint to the answer of IsImageNameInside; the next
        // holds it to a fixed answer, so that the two cannot agree on a wrong one.
        EXPECT_EQ(bOutside, !IsImageNameInside(strName));
        EXPECT_EQ(bOutside, strName != "sub/ok.GIF");
    }
    // The checks in the loop are EXPECTs, so a failing name still gets here and the folder is
    // removed.
    fs::remove_all(root);
}

}  // namespace

namespace {

// One rule written on line 17 as {if: '...', then: '...'}; columns count characters.
struct CNotationRow {
    // Placed between single quotes in the source, as is the action. A single quote in either would
    // end the YAML text early or need doubling, which would shift the columns after it.
    const char* pszCondition;
    const char* pszAction;
    L level;
    // Counted from 1. After "1==1" an action starts at 16 + 4 + 10 = 30, so in
    // "@leaves.size=3*(2;" the ';' at offset 17 is column 47. Text that breaks off is reported at
    // the place where more was needed: "(((" gives 16 + 3 = 19. The row with "&& )" shows that
    // letters count, not bytes: its ')' is at offset 26, hence 42, though each of the four Arabic
    // letters before it takes two bytes.
    int nColumn;  // in the source line
    const char* pszMessage;
};

// r: {if: 'CONDITION', then: 'ACTION'}: the condition's first character is at
// column 16; the action's at 16 + the condition's length + 10.
const CNotationRow kNotationRows[] = {
    {"(((", "@leaves.size=1;", L::Error, 19, "ends too soon"},
    {"garbage words here", "@leaves.size=1;", L::Error, 16, "the word \"garbage\""},
    {"", "@leaves.size=1;", L::Error, 16, "condition: empty"},
    {"@leaves.size>1 &&& (", "@leaves.size=1;", L::Error, 33, "a single '&'"},
    {"@leaves.size = 2", "@leaves.size=1;", L::Error, 29, "a single '='"},
    {"@leaves.colour==\"أخضر\" && )", "@leaves.size=1;", L::Error, 42, "a ')' without its '('"},
    {"#1/x/2020#>1", "@leaves.size=1;", L::Error, 19,
     "the month of a date literal: the word \"x\""},
    {"#1/2#>1", "@leaves.size=1;", L::Error, 16, "is not #day/month/year#"},
    {"month(3)==1", "@leaves.size=1;", L::Error, 16, "month(...) needs a date literal"},
    {"1/@leaves.size>1", "@leaves.size=1;", L::Warning, 18, "a division by \"@leaves.size\""},
    {"@leaves.size/0>1", "@leaves.size=1;", L::Error, 29, "a division by 0"},
    {"1==1", "nonsense", L::Error, 30, "\"nonsense\" is not an assignment"},
    {"1==1", "", L::Error, 30, "action: empty"},
    {"1==1", "@leaves.size=3;;;garbage", L::Error, 45, "\";;garbage\" after the last assignment"},
    {"1==1", "x @leaves.size=3;", L::Error, 30, "\"x\" before an assignment"},
    {"1==1", "@leaves.size=3*(2;", L::Error, 47, "ends too soon"},
    {"1==1", "@leaves.size=abc;", L::Error, 43, "\"abc\" is neither a number"},
    {"1==1", "@leaves.colour=\"أخضر\" junk;", L::Error, 51, "\" junk\" after the value"},
    {"1==1", "@leaves.colour=\"أخضر;", L::Error, 45, "has no closing double quote"},
    {"1==1", "@leaves.size=10/@leaves.count;", L::Warning, 46, "a division by \"@leaves.count\""},
};

TEST(Lint, MalformedConditionsAndActionsPointAtTheirColumn) {
    for (const CNotationRow& row : kNotationRows) {
        const std::string strSource = std::string(kBase) +
                                      "clusters:\n  c:\n    rules:\n      r: {if: '" +
                                      row.pszCondition + "', then: '" + row.pszAction + "'}\n";
        CKbSource source;
        std::vector<CSourceError> listErrors;
        ASSERT_TRUE(ReadKbSource(strSource, "t.yaml", source, listErrors)) << row.pszCondition;
        bool bFound = false;
        std::string strAll;
        for (const CLintFinding& finding : LintKb(source)) {
            strAll += finding.Format("t.yaml") + "\n";
            // Level, line, column and text must belong to one finding. A broken rule may give
            // further findings at other columns without failing the row.
            bFound = bFound || (finding.m_level == row.level && finding.m_nLine == 17 &&
                                finding.m_nColumn == row.nColumn &&
                                finding.m_strMessage.find(row.pszMessage) != std::string::npos);
        }
        EXPECT_TRUE(bFound) << row.pszCondition << " / " << row.pszAction << ": expected column "
                            << row.nColumn << " \"" << row.pszMessage << "\"\n"
                            << strAll;
    }
}

// Sound rules give no grammar finding, whatever their notation.
TEST(Lint, WellFormedNotationPasses) {
    // Counterparts of the faulty rows: month(...) with a date literal inside where month(3) is
    // refused, a year of two digits, "now", '%', a negated parenthesis, and blanks around
    // operators. The shared action adds a date to a number and has blanks around '=' and before
    // ';'.
    const char* const kConditions[] = {
        "@leaves.spots==\"صفراء\" && !(@leaves.size>=3.5 || @leaves.count<2)",
        "month(#1/2/2020#+30)==3 && year(now)>2000 && #1/1/65#<now", "@leaves.size % 2 == 0"};
    for (const char* pszCondition : kConditions) {
        const std::string strSource =
            std::string(kBase) + "clusters:\n  c:\n    rules:\n      r: {if: '" + pszCondition +
            "', then: '@leaves.size=@leaves.count*2+#1/2/2020#; "
            "@leaves.colour = \"أخضر\" ;'}\n";
        CKbSource source;
        std::vector<CSourceError> listErrors;
        ASSERT_TRUE(ReadKbSource(strSource, "t.yaml", source, listErrors));
        // A finding fails the test only if its place mentions a rule and it also has a column.
        // Findings about a rule without a column are let through, as are those about the base.
        for (const CLintFinding& finding : LintKb(source))
            EXPECT_TRUE(finding.m_strWhere.find("rule") == std::string::npos ||
                        finding.m_nColumn == 0)
                << pszCondition << ": " << finding.Format("t.yaml");
    }
}

TEST(Lint, UnreachableClustersAndClustersNamedTwice) {
    CKbSource source;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadKbSource(std::string(kBase) +
                                 "inferences:\n  run: [a, a]\nclusters:\n  a: {rules: {}}\n  b: "
                                 "{rules: {}}\n  Confirm: {rules: {}}\n",
                             "t.yaml", source, listErrors));
    std::string strAll;
    for (const CLintFinding& finding : LintKb(source)) strAll += finding.Format("t.yaml") + "\n";
    // Compares the line as printed, so this also pins the order in which Format puts file, line,
    // level, place and text.
    EXPECT_NE(strAll.find("t.yaml:15: warning: inference \"run\": names the cluster \"a\" twice"),
              std::string::npos)
        << strAll;
    EXPECT_NE(strAll.find("t.yaml:18: warning: cluster \"b\": no inference names this cluster"),
              std::string::npos)
        << strAll;
    // No inference names Confirm here, just as none names b, yet only b may be reported.
    EXPECT_EQ(strAll.find("cluster \"Confirm\": no inference"), std::string::npos) << strAll;
    // Being named twice is a finding about the inference; the cluster itself still counts as
    // named.
    EXPECT_EQ(strAll.find("cluster \"a\": no inference"), std::string::npos) << strAll;
}

}  // namespace
