// RunInference over one generated cluster of N rules (1k, 10k, 100k) against
// a working memory of 1,000 slots, with no prompts: every slot a condition
// reads is present. Goal: 10,000 rules under 20 ms, cost linear in N.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

namespace {

constexpr int kConcepts = 100;
constexpr int kProperties = 10;  // 100 x 10 = 1,000 slots

// Fixes a property's type by its number: 0, 3, 6 and 9 are nominal, 1, 4 and 7 real, 2, 5 and 8
// multi-value. FillWorkingMemory repeats this split by hand and Condition picks its comparisons by
// it, so all three must change together.
const char* TypeOf(int nProperty) {
    switch (nProperty % 3) {
        case 0:
            return "nominal";
        case 1:
            return "real";
        default:
            return "Multi-Value";
    }
}

std::string Name(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// A condition reading two or three slots in the ways the knowledge base does.
std::string Condition(int nRule) {
    // a walks through the concepts and c takes another one: 7 * nRule + 3 never equals nRule
    // modulo 100, so the two slots of a condition belong to different concepts. Rule 205 gives a =
    // 5, b = 2 and c = 38.
    int a = nRule % kConcepts;
    int b = (nRule / kConcepts) % kProperties;
    int c = (nRule * 7 + 3) % kConcepts;
    auto ref = [](int nConcept, int nProperty) {
        return "@" + Name("c", nConcept) + "." + Name("p", nProperty);
    };
    // Property numbers are chosen by type: text is compared with nominal or multi-value slots, and
    // order and subtraction are used on real ones. Rule 205 has remainder 1 and becomes
    // @c5.p2=="m2" || @c38.p3=="v1".
    switch (nRule % 4) {
        case 0:
            // The first test holds for every concept, since FillWorkingMemory gives p0 of concept
            // a the value "v" + a % 5. The result therefore turns on the real comparison, whose
            // bound runs from 0 to 59 like the values themselves.
            return ref(a, 0) + "==\"v" + std::to_string(a % 5) + "\" && " + ref(c, 1) + ">" +
                   std::to_string(nRule % 60);
        case 1:
            return ref(a, 2) + "==\"m" + std::to_string(b % 4) + "\" || " + ref(c, 3) + "==\"v1\"";
        case 2:
            return "(" + ref(a, 4) + "-" + ref(c, 1) + ")>=10&&" + ref(a, 5) + "!=\"m2\"";
        default:
            return ref(a, 6) + "==\"v2\"&&" + ref(c, 7) + "<=30.5&&" + ref(a, 8) + "==\"m1\"";
    }
}

class CGeneratedBase {
  public:
    explicit CGeneratedBase(int nRules) {
        for (int c = 0; c < kConcepts; ++c) {
            CConcept* pConcept = m_doc.MakeObject<CConcept>();
            pConcept->m_strName = Name("c", c);
            for (int p = 0; p < kProperties; ++p) {
                CProperty* pProperty = m_doc.MakeObject<CProperty>();
                pProperty->m_strName = Name("p", p);
                m_doc.ChangeKnowledgeBase(
                    [&](CKbChange& change) { change.SetPropertyType(*pProperty, TypeOf(p)); });
                pConcept->m_mapProperties.SetAt(pProperty->m_strName, pProperty);
            }
            m_doc.m_mapConcepts.SetAt(pConcept->m_strName, pConcept);
        }
        CConcept* pOut = m_doc.MakeObject<CConcept>();
        // Output slots r0 to r19 alternate, even ones multi-value and odd ones real. The actions
        // below rely on the same parity.
        for (int p = 0; p < 20; ++p) {
            CProperty* pProperty = m_doc.MakeObject<CProperty>();
            m_doc.ChangeKnowledgeBase([&](CKbChange& change) {
                change.SetPropertyType(*pProperty, p % 2 ? "real" : "Multi-Value");
            });
            pOut->m_mapProperties.SetAt(Name("r", p), pProperty);
        }
        m_doc.m_mapConcepts.SetAt("out", pOut);

        CCluster* pCluster = m_doc.MakeObject<CCluster>();
        pCluster->m_strName = "generated";
        for (int r = 0; r < nRules; ++r) {
            CRule* pRule = m_doc.MakeObject<CRule>();
            pRule->m_strName = Name("rule", r);
            m_doc.ChangeKnowledgeBase(
                [&](CKbChange& change) { change.SetCondition(*pRule, Condition(r)); });
            // Rules share the 20 outputs in turn. Rule 23 writes the real slot r3 with c1.p1 * 2,
            // which is 14 * 2 = 28; rule 24 writes the text "x3" to r4. Rules that meet in an even
            // slot differ in r % 7, so such a slot can be given up to seven values.
            int nOut = r % 20;
            m_doc.ChangeKnowledgeBase([&](CKbChange& change) {
                change.SetAction(*pRule, nOut % 2 ? "@out." + Name("r", nOut) + "=@c1.p1*2;"
                                                  : "@out." + Name("r", nOut) + "=\"" +
                                                        Name("x", r % 7) + "\";");
            });
            pCluster->m_mapRules.SetAt(pRule->m_strName, pRule);
        }
        m_doc.m_mapClusters.SetAt("generated", pCluster);
        CInference* pInference = m_doc.MakeObject<CInference>();
        pInference->m_listClusters.AddTail("generated");
        m_doc.m_mapInferences.SetAt("run", pInference);
        m_doc.AddView(&m_view);
    }

    // 1,000 present slots: nominal "v0".."v4", real 0..59, multi-value two of "m0".."m3".
    void FillWorkingMemory() {
        // Called before each timed run, so the inference reads freshly assigned slots and not a
        // memory that already holds the conclusions of the last run.
        m_doc.NewWorkingMemory();
        for (int c = 0; c < kConcepts; ++c) {
            for (int p = 0; p < kProperties; ++p) {
                std::string strConcept = Name("c", c);
                std::string strProperty = Name("p", p);
                switch (p % 3) {
                    case 0:
                        AssignValue(m_doc, strConcept, strProperty, Name("v", (c + p) % 5));
                        break;
                    case 1:
                        // Numbers are handed over as decimal text. Concept 3, property 1 gets (39
                        // + 1) % 60 = 40.
                        AssignValue(m_doc, strConcept, strProperty,
                                    std::to_string((c * 13 + p) % 60));
                        break;
                    default:
                        // The two values always differ, as the second is the next one modulo 4:
                        // concept 7 gets "m3" and "m0".
                        AssignValue(m_doc, strConcept, strProperty, Name("m", c % 4));
                        AssignValue(m_doc, strConcept, strProperty, Name("m", (c + 1) % 4));
                        break;
                }
            }
        }
    }

    CZenkorDoc m_doc;
    CInterpreterView m_view;  // no prompt port: nothing is ever asked here
};

CGeneratedBase& Base(int nRules) {
    // The library may call a benchmark function several times while it settles the iteration
    // count, so each size is built once and kept. The map owns the bases through pointers, so a
    // returned reference stays valid when other sizes are added.
    static std::map<int, std::unique_ptr<CGeneratedBase>> bases;
    auto& pBase = bases[nRules];
    if (!pBase)
        pBase = std::make_unique<CGeneratedBase>(nRules);
    return *pBase;
}

void BM_RunInference(benchmark::State& state) {
    const int nRules = static_cast<int>(state.range(0));
    CGeneratedBase& base = Base(nRules);
    std::uint64_t nAllocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        base.FillWorkingMemory();
        // Read after the working memory is filled, so that the difference taken below covers the
        // inference and not the assignments.
        std::uint64_t nBefore = AllocationCount();
        state.ResumeTiming();
        RunInference(base.m_doc, "run");
        nAllocations += AllocationCount() - nBefore;
    }
    // The total covers all iterations, hence both divisions: 50,000 allocations in 5 iterations
    // over 1,000 rules give 10.
    state.counters["allocs_per_rule"] = static_cast<double>(nAllocations) /
                                        static_cast<double>(nRules) /
                                        static_cast<double>(state.iterations());
    state.counters["rules"] = nRules;
    // The rate is rules per second over all iterations, and inverting it gives the time per rule:
    // 10,000 rules in 20 ms come out as 2 microseconds.
    state.counters["ns_per_rule"] = benchmark::Counter(
        static_cast<double>(nRules),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The linear fit requested at registration takes its N from here.
    state.SetComplexityN(nRules);
}

BENCHMARK(BM_RunInference)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
