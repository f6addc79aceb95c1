/*
 * Runs the generated rule base in CLIPS through two environments: one evaluates the rules, the
 * other only receives binary loads. The constructor builds the rules, looks up what facts are made
 * from and saves the binary image that Load reads. FullEvaluation must come before ChangeSymptom,
 * which retracts the fact remembered there, and PrepareLoad before Load and LoadedRules. A failed
 * CLIPS call mostly ends the program through Fail, while Load reports its result to the caller.
 */
#include "ClipsSide.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "PeerRuleBase.h"

extern "C" {
#include <clips/clips.h>
}

using namespace PeerRuleBase;

namespace {

std::string FactText(int nSlot, int nValue) {
    return "(slot " + std::to_string(nSlot) + " " + Value(nValue) + ")";
}

// Does not return, so code after a check can rely on what was checked.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_peer: CLIPS: %s\n", what);
    std::exit(1);
}

}  // namespace

CClipsSide::CClipsSide(int nRules) : m_pEnv(CreateEnvironment()) {
    if (m_pEnv == nullptr)
        Fail("no environment");
    // The rules are built from text once, before anything is measured.
    for (int r = 0; r < nRules; ++r) {
        std::string rule = "(defrule r" + std::to_string(r) + " (logical " +
                           FactText(SlotA(r), ValueOf(SlotA(r))) + " " +
                           FactText(SlotB(r), ComparedB(r)) + ") => (assert (suspected " +
                           Conclusion(r) + ")))";
        if (!EnvBuild(m_pEnv, rule.c_str()))
            Fail("a rule does not build");
    }
    // No deftemplate is declared: CLIPS creates an implied one when it parses the ordered patterns
    // of the rules. The lookup must therefore follow the building and needs at least one rule.
    m_pTemplate = EnvFindDeftemplate(m_pEnv, "slot");
    if (m_pTemplate == nullptr)
        Fail("no template of the slot facts");
    // Fields held for the whole run, so that none is collected between steps.
    for (int k = 0; k < kSlots; ++k) {
        // Pushed in ascending order, so that the index in the vector is the slot number AssertSlot
        // asks for.
        m_slots.push_back(EnvAddLong(m_pEnv, k));
        IncrementIntegerCount(m_slots.back());
    }
    for (int v = 0; v < kValues; ++v) {
        m_values.push_back(EnvAddSymbol(m_pEnv, Value(v).c_str()));
        IncrementSymbolCount(m_values.back());
    }
    // Process id and rule count keep the files of parallel runs and of different sizes apart.
    m_path = std::filesystem::temp_directory_path() /
             ("fulbex-peer-" + std::to_string(getpid()) + "-" + std::to_string(nRules) + ".bin");
    if (!EnvBsave(m_pEnv, m_path.c_str()))
        Fail("the binary save failed");
}

CClipsSide::~CClipsSide() {
    if (m_pLoaded != nullptr)
        DestroyEnvironment(m_pLoaded);
    DestroyEnvironment(m_pEnv);
    // The overload with an error code does not throw when removal fails, as fits a destructor.
    std::error_code error;
    std::filesystem::remove(m_path, error);
}

// Makes and asserts one fact from the fields held since construction. The template supplies the
// leading word, so only number and value are put in, at positions 1 and 2, since multifields count
// from 1.
void* CClipsSide::AssertSlot(int nSlot, int nValue) {
    void* pFact = EnvCreateFact(m_pEnv, m_pTemplate);
    void* pFields = EnvCreateMultifield(m_pEnv, 2);
    SetMFType(pFields, 1, INTEGER);
    SetMFValue(pFields, 1, m_slots[static_cast<std::size_t>(nSlot)]);
    SetMFType(pFields, 2, SYMBOL);
    SetMFValue(pFields, 2, m_values[static_cast<std::size_t>(nValue)]);
    DATA_OBJECT fields;
    SetType(fields, MULTIFIELD);
    SetValue(fields, pFields);
    SetDOBegin(fields, 1);
    SetDOEnd(fields, 2);
    // An ordered fact has one unnamed multifield slot.
    if (pFact == nullptr || !EnvPutFactSlot(m_pEnv, pFact, nullptr, &fields))
        Fail("a fact could not be made");
    // By default CLIPS also returns null for a fact that is already present, so a slot's old fact
    // has to be gone before the same one is asserted again.
    void* pAsserted = EnvAssert(m_pEnv, pFact);
    if (pAsserted == nullptr)
        Fail("a fact could not be asserted");
    return pAsserted;
}

long long CClipsSide::FullEvaluation() {
    // Removes all facts but keeps the rules, so they can fire again. It also invalidates the old
    // m_pChanged, which the loop sets anew.
    EnvReset(m_pEnv);
    for (int k = 0; k < kSlots; ++k) {
        void* pFact = AssertSlot(k, ValueOf(k));
        if (k == kChangedSlot)
            m_pChanged = pFact;
    }
    m_bFlipped = false;
    // A limit of -1 runs until the agenda is empty.
    return EnvRun(m_pEnv, -1);
}

long long CClipsSide::ChangeSymptom() {
    m_bFlipped = !m_bFlipped;
    // Retracting withdraws the conclusions that lose their last logical support, so only rules
    // matching the new fact have to fire.
    EnvRetract(m_pEnv, m_pChanged);
    m_pChanged = AssertSlot(kChangedSlot, ChangedValue(m_bFlipped));
    return EnvRun(m_pEnv, -1);
}

std::set<std::string> CClipsSide::Conclusions() const {
    std::set<std::string> conclusions;
    void* pSuspected = EnvFindDeftemplate(m_pEnv, "suspected");
    // The template comes from the rules' actions; without it there can be no conclusions, and the
    // set stays empty.
    if (pSuspected == nullptr)
        return conclusions;
    for (void* pFact = EnvGetNextFactInTemplate(m_pEnv, pSuspected, nullptr); pFact != nullptr;
         pFact = EnvGetNextFactInTemplate(m_pEnv, pSuspected, pFact)) {
        DATA_OBJECT fields;
        if (!EnvGetFactSlot(m_pEnv, pFact, nullptr, &fields) || GetType(fields) != MULTIFIELD ||
            GetDOLength(fields) != 1)
            Fail("a conclusion fact is not (suspected dJ)");
        conclusions.insert(ValueToString(GetMFValue(GetValue(fields), GetDOBegin(fields))));
    }
    return conclusions;
}

void CClipsSide::PrepareLoad() {
    // Each load gets an empty environment, and dropping the previous one here keeps that cost out
    // of Load.
    if (m_pLoaded != nullptr)
        DestroyEnvironment(m_pLoaded);
    m_pLoaded = CreateEnvironment();
    if (m_pLoaded == nullptr)
        Fail("no environment");
}

bool CClipsSide::Load() {
    return EnvBload(m_pLoaded, m_path.c_str()) != 0;
}

int CClipsSide::LoadedRules() const {
    int nRules = 0;
    // Passing null starts the walk at the first rule, and each rule then leads to the next.
    for (void* pRule = EnvGetNextDefrule(m_pLoaded, nullptr); pRule != nullptr;
         pRule = EnvGetNextDefrule(m_pLoaded, pRule))
        ++nRules;
    return nRules;
}
