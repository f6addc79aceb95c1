// Memory through one long consultation: a symptom changed over and over, the
// conclusions removed and the inference run again each time, as the diagnosis
// screen does. What working memory no longer holds must be reused within the
// consultation, so that memory stays at the level it reached early on however
// long the consultation runs.
#include <gtest/gtest.h>


#include <cstdio>
#include <memory>
#include <string>

#include "KbFixture.h"
#include "ProcessMemory.h"
#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "kb/WorkingMemory.h"

namespace {

using Fixture::kSanitized;
using Fixture::ResidentBytes;

constexpr int kSlots = 1000;
constexpr int kRules = 1000;
constexpr int kChangedSlot = 505;

std::string Concept(int nSlot) {
    return "c" + std::to_string(nSlot / 10);
}
std::string Property(int nSlot) {
    return "p" + std::to_string(nSlot % 10);
}
std::string Value(int n) {
    return "v" + std::to_string(n);
}

// Resident memory of this process, in bytes.
// 1,000 single-valued slots and 1,000 rules over two of them each, one in ten
// concluding into a "Multi-Value" slot: about a hundred conclusions rebuilt at
// every change.
class CMemoryGrowthTest : public ::testing::Test {
  protected:
    CMemoryGrowthTest() {
        Fixture::CKbBuilder kb;
        for (int c = 0; c < kSlots / 10; ++c) {
            CConcept& owner = kb.Concept(Concept(c * 10));
            for (int p = 0; p < 10; ++p) kb.Property(owner, Property(p), "nominal");
        }
        kb.Property(kb.Concept("diagnosis"), "suspected", "Multi-Value");
        CCluster& cluster = kb.Cluster("pridect");
        for (int r = 0; r < kRules; ++r) {
            const int a = (r * 7) % kSlots;
            const int b = (r * 13 + 5) % kSlots;
            const int nComparedB = r % 10 == 0 ? b % 10 : (b + 1) % 10;
            kb.Rule(cluster, "r" + std::to_string(r),
                    "@" + Concept(a) + "." + Property(a) + "==\"" + Value(a % 10) + "\" && @" +
                        Concept(b) + "." + Property(b) + "==\"" + Value(nComparedB) + "\"",
                    "@diagnosis.suspected=\"d" + std::to_string(r / 10) + "\";");
        }
        kb.Inference("pridect", {"pridect"});
        m_pDoc = kb.Load();
        m_pDoc->AddView(&m_view);
        m_pDoc->NewWorkingMemory();
        for (int k = 0; k < kSlots; ++k)
            AssignValue(*m_pDoc, Concept(k), Property(k), Value(k % 10));
        RunInference(*m_pDoc, "pridect");
    }

    void ChangeSymptom() {
        m_bFlipped = !m_bFlipped;
        AssignValue(*m_pDoc, Concept(kChangedSlot), Property(kChangedSlot),
                    Value(m_bFlipped ? 6 : 5));
        RemoveValues(*m_pDoc, "diagnosis", "suspected");
        RunInference(*m_pDoc, "pridect");
    }
    std::size_t Conclusions() {
        CStringList values;
        GetValues(*m_pDoc, "diagnosis", "suspected", values);
        return values.GetCount();
    }

    std::unique_ptr<CZenkorDoc> m_pDoc;
    CInterpreterView m_view;
    bool m_bFlipped = false;
};

TEST_F(CMemoryGrowthTest, StaysFlatThroughAConsultationOfManyChanges) {
    const int nSteps = kSanitized ? 20000 : 200000;
    for (int n = 0; n < 1000; ++n) ChangeSymptom();
    const std::size_t nConclusions = Conclusions();
    ASSERT_GT(nConclusions, 50u);  // every step rebuilds a list of them
    const std::size_t nObjects = m_pDoc->m_pWorkingMemory->GetPoolCount();
    const std::size_t nResident = ResidentBytes();
    for (int n = 1000; n < nSteps; ++n) ChangeSymptom();
    EXPECT_EQ(Conclusions(), nConclusions);
    EXPECT_LE(m_pDoc->m_pWorkingMemory->GetPoolCount(), nObjects + nObjects / 5);
    if (!kSanitized && nResident > 0) {
        EXPECT_LE(ResidentBytes(), nResident + nResident / 5)
            << "resident memory after 1,000 changes: " << nResident;
    }
}

}  // namespace
