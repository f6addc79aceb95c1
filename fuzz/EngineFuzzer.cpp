// Runs arbitrary rule texts through the engine: translation, asking, date rules,
// actions, arithmetic and the firing of a cluster, over a small knowledge base with
// one property of every type and queued answers. The input is a condition, a NUL
// byte and an action (without a NUL both are the whole input). Every text must end,
// without reading past it and without unbounded growth.
#include <cstdint>
#include <string>
#include <string_view>

#include "KbFixture.h"
#include "engine/Action.h"
#include "engine/Asking.h"
#include "engine/Clock.h"
#include "engine/Firing.h"
#include "engine/InterpreterView.h"
#include "engine/QueuedPromptPort.h"
#include "engine/Translation.h"
#include "fuzz/AllocationMeter.h"
#include "fuzz/FuzzCheck.h"
#include "kb/Cluster.h"

namespace {

using namespace Fixture;

// Made once: building the knowledge base for every input would cost more than the run.
// Each input starts from an empty working memory, no askable copies and an empty
// answer queue.
struct CEnvironment {
    CEnvironment() : doc(kb.Doc()) {
        CConcept& plant = kb.Concept("plant", "Plant");
        kb.Property(plant, "age", "real").m_strPrompt = "How old?";
        kb.Property(plant, "weight", "real").m_strDefault = "10";
        kb.Property(plant, "count", "integer").m_strPrompt = "How many?";
        kb.Property(plant, "sowing", "date").m_strPrompt = "Sown when?";
        kb.Property(plant, "stage", "nominal", {"seedling", "flowering"}).m_strPrompt = "Stage?";
        kb.Property(plant, "note", "string");
        kb.Property(plant, "kind", "nominal", {"faba", "broad"}).m_strDefault = "faba";
        CConcept& leaf = kb.Concept("leaf", Cp1256Of("الورقة"));
        kb.Property(leaf, "symptom", "Multi-Value", {"spots", "wilt"});
        kb.Property(leaf, "spots", "nominal", {"yes", "no"}).m_strPrompt = "Spots?";
        CConcept& disorders = kb.Concept("disorders");
        kb.Property(disorders, "suspected", "Multi-Value");
        pCluster = &kb.Cluster("c");
        pFired = &kb.Rule(*pCluster, "r", "", "");
        kb.Rule(*pCluster, "s", "@plant.count>3", "@disorders.suspected=\"rust\";");
        doc.AddView(&view);
        view.SetPromptPort(&port);
        view.SetClock(&clock);
        rule.m_pDoc = &doc;
        rule.m_pView = &view;
    }

    CKbBuilder kb;
    CZenkorDoc& doc;
    CInterpreterView view;
    CQueuedPromptPort port;
    CFixedClock clock{CDateTime{2026, 12, 18, 12, 0, 0}};
    CRule rule;
    CCluster* pCluster = nullptr;
    CRule* pFired = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static CEnvironment env;
    std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    std::size_t nSplit = input.find('\0');
    std::string_view condition = input.substr(0, nSplit);
    std::string_view action = nSplit == std::string_view::npos ? input : input.substr(nSplit + 1);

    env.doc.NewWorkingMemory();
    env.doc.ClearAskable();
    env.port = CQueuedPromptPort();
    for (const char* pszAnswer : {"45", "#1/1/2026#", "seedling", "", "x\"", "1/12/2026"})
        env.port.QueueAnswer(pszAnswer);
    env.port.QueueAnswer(std::string(condition));

    // Translation replaces references by values, "now" by a date and dates by numbers:
    // each a few times longer at most, never growing on its own output.
    CAllocationMeter meter;
    TranslateCondition(env.rule, condition);
    AskUser(env.rule, condition);
    ApplyDateRules(env.rule, std::string(condition));
    EvaluateArithmetic(env.rule, condition);
    SharesAskMarker(env.rule, condition, action);
    ExecuteAction(env.rule, action);
    env.doc.ChangeKnowledgeBase([&](CKbChange& change) {
        change.SetCondition(*env.pFired, std::string(condition));
        change.SetAction(*env.pFired, std::string(action));
    });
    FireCluster(*env.pCluster, env.doc);
    CollectConditionValues(env.doc, "c", condition);
    FUZZ_CHECK(meter.GetPeak() <= 256 * nSize + (16 << 20));
    return 0;
}
