// What the sample knowledge base promises the screens: enough pests in enough
// classifications, the young-plant pictures under the pests they show, materials with
// alternatives and without, and symptoms that no prompt asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "KbSourceReader.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test parses the sample source
// again and none sees changes another made to m_source.
class SampleKb : public ::testing::Test {
  protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can rely on a
    // source that was read and parsed.
    void SetUp() override {
        std::string strText;
        std::vector<CSourceError> listErrors;
        ASSERT_TRUE(ReadSourceFile(FULBEX_SAMPLE_SOURCE, strText, listErrors));
        ASSERT_TRUE(ReadKbSource(strText, FULBEX_SAMPLE_SOURCE, m_source, listErrors));
    }

    // A missing key is recorded as a non-fatal failure and answered with a shared empty concept.
    // Callers can therefore chain straight into a member, and the remaining checks still run. Use
    // FindConcept directly where absence is acceptable.
    const CSourceConcept& Concept(const std::string& strKey) {
        const CSourceConcept* p = m_source.FindConcept(strKey);
        EXPECT_NE(p, nullptr) << strKey;
        static const CSourceConcept empty;
        return p ? *p : empty;
    }

    // Picture lists are keyed by the concept's key plus two dashes, so "Rust" is looked up as
    // "Rust--". Unlike Concept, a miss records no failure; the caller must test for null.
    const CSourceImages* Images(const std::string& strConcept) {
        for (const CSourceImages& images : m_source.m_listImages)
            if (images.m_strKey == strConcept + "--")
                return &images;
        return nullptr;
    }

    CKbSource m_source;
};

TEST_F(SampleKb, PestsInClassifications) {
    const std::uint32_t nDisorders = Concept("disorders").m_nNumber;
    std::set<std::uint32_t> setClasses;
    // A classification is a direct child of disorders. The key test keeps the root out of the set
    // even if its parent number equals its own.
    for (const CSourceConcept& c : m_source.m_listConcepts)
        if (c.m_nParentNumber == nDisorders && c.m_strKey != "disorders")
            setClasses.insert(c.m_nNumber);
    EXPECT_GE(setClasses.size(), 6u);
    std::size_t nPests = 0;
    std::set<std::uint32_t> setUsed;
    // Pests are the children of those classifications, exactly two levels below disorders; a
    // concept nested deeper is not counted.
    for (const CSourceConcept& c : m_source.m_listConcepts)
        if (setClasses.count(c.m_nParentNumber)) {
            ++nPests;
            setUsed.insert(c.m_nParentNumber);
            EXPECT_NE(Images(c.m_strKey), nullptr) << "no pictures for " << c.m_strKey;
        }
    EXPECT_GE(nPests, 34u);
    // setUsed only receives numbers already in setClasses, so the sets can differ only when a
    // classification has no pest.
    EXPECT_EQ(setUsed, setClasses) << "a classification without pests";
    // Every pest the screens list is one of them.
    const CSourceProperty* pConfirmed = FindProperty(Concept("disorders"), "confirmed");
    ASSERT_NE(pConfirmed, nullptr);
    // Only the totals are compared: adding a pest means adding a confirmed value too, but a
    // misspelt value would pass here.
    EXPECT_EQ(pConfirmed->m_listAllowedValues.size(), nPests);
}

TEST_F(SampleKb, YoungPlantPicturesBelongToTheirPests) {
    // File names are matched exactly, with their uneven case and spacing, such as the blank before
    // the dot in "Bacterial Brown Spot 2 .GIF". Tidying a name here breaks the match.
    const std::pair<const char*, const char*> young[] = {
        {"Alternaria leaf spot 2.GIF", "AlternariaLeafSpot"},
        {"Bacterial Brown spot 1.GIF", "BacterialBrownSpot"},
        {"Bacterial Brown Spot 2 .GIF", "Aphids"},
        {"Fusarium Root Rot.GIF", "FusariumRootRot"},
        {"Root- Knot Nematoda 1.GIF", "RootKnotNematode"},
        {"Root- Knot Nematoda 2.GIF", "RootKnotNematode"},
        {"powdery mildew 1.GIF", "PowderyMildew"},
        {"powdery mildew 2.GIF", "PowderyMildew"},
        {"pythium RootRot 2.GIF", "PythiumRootRot"},
        {"Rust 2.GIF", "Rust"},
        {"yellow mosaic.GIF", "BeanYellowMosaic"},
        {"zink deficiency.GIF", "ZincDeficiency"},
    };
    for (const auto& [pszFile, pszPest] : young) {
        const CSourceImages* pImages = Images(pszPest);
        ASSERT_NE(pImages, nullptr) << pszPest;
        EXPECT_NE(std::find(pImages->m_listFiles.begin(), pImages->m_listFiles.end(), pszFile),
                  pImages->m_listFiles.end())
            << pszFile << " not under " << pszPest;
    }
}

TEST_F(SampleKb, SomePestsHaveAlternativesAndSomeOneMaterial) {
    std::size_t nSeveral = 0, nOne = 0;
    for (const CSourceCluster& cluster : m_source.m_listClusters) {
        if (cluster.m_strKey != "Treated_By")
            continue;
        for (const CSourceRule& rule : cluster.m_listRules) {
            // Semicolons stand for assignments: an action with two of them adds one to nSeveral,
            // with one adds one to nOne, and with none adds zero, so an empty action counts
            // nowhere.
            const auto nAssignments =
                std::count(rule.m_strAction.begin(), rule.m_strAction.end(), ';');
            (nAssignments > 1 ? nSeveral : nOne) += nAssignments > 0;
        }
    }
    EXPECT_GE(nSeveral, 3u);
    EXPECT_GE(nOne, 3u);
    EXPECT_NE(FindProperty(Concept("BeanSpider"), "Treated_By"), nullptr);
}

TEST_F(SampleKb, GrowerPicksOnlyMultiValueSymptoms) {
    std::size_t nOffered = 0;
    // A source named "User" marks a symptom the grower may pick; each such property needs the
    // multi-value type and a non-empty list to choose from.
    for (const CSourceConcept& c : m_source.m_listConcepts)
        for (const CSourceProperty& p : c.m_listProperties)
            if (std::find(p.m_listSources.begin(), p.m_listSources.end(), "User") !=
                p.m_listSources.end()) {
                ++nOffered;
                EXPECT_EQ(p.m_strType, "Multi-Value") << c.m_strKey << "." << p.m_strKey;
                EXPECT_FALSE(p.m_listAllowedValues.empty()) << c.m_strKey << "." << p.m_strKey;
            }
    EXPECT_GE(nOffered, 8u);
    for (const char* psz :
         {"soil", "irrigation", "weather", "roots", "stems", "leaves", "flowers", "pods"})
        EXPECT_FALSE(Concept(psz).m_listProperties.empty()) << psz;
    EXPECT_EQ(Concept("pods").m_strCaption, "القرون");
}

}  // namespace
