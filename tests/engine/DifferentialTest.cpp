// The engine's fast paths against the textual translation, which defines what
// a run does: seeded random knowledge bases and random consultations, run on
// documents opened from the same bytes, one with a fast path and one with
// every condition translated as text and every rule fired. After every step
// working memory (slot order, values, present-but-empty slots), the prompts
// shown in order (with their kinds, and the working memory each was shown
// over) and the document's cursors must be identical.
//  - compiled conditions: two documents kept side by side;
//  - repeated runs that fire only what a change reaches: after every step,
//    a full textual run from a fresh copy of the working memory; with the
//    explanation recorder watching some of the runs, what it recorded too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KbFixture.h"
#include "engine/Clock.h"
#include "engine/ConclusionRecorder.h"
#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "engine/Notation.h"
#include "engine/QueuedPromptPort.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

using Random = std::mt19937;

int Pick(Random& random, int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
}

template <class T>
const T& PickOf(Random& random, const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Pick(random, static_cast<int>(items.size())))];
}

struct CSlotName {
    std::string strConcept;
    std::string strProperty;
    std::string strType;  // empty: not in the knowledge base
};

// Texts a slot or a default may hold, the awkward ones included: numbers a
// substitution must keep as one token, and values that hold quotes,
// operators, notation, capitals or date words, and long texts that share
// their first bytes.
const std::vector<std::string> kValues = {
    "a",     "b",  "c",   "45",   "7",     "30.5",   "0",        "",           "-5",         "1e3",
    "2.5e1", "B",  "A b", "x\"y", "now",   "Sunday", "$c0.p0",   "@c1.p1",     "#1/2/2026#", "1/2",
    "3+4",   "07", ".5",  "5.",   "today", "1==1",   "abcdefgh", "abcdefghij",
};
const std::vector<std::string> kOperators = {"==", "!=", "<", ">=", "+", "*", "=", "!"};
const std::vector<std::string> kCompared = {
    "a", "b", "c", "B", "45", "7", "", "Now", "x y", "abcdefgh", "abcdefghij", "abcdefghik"};

class CRandomKb {
  public:
    explicit CRandomKb(Random& random) : m_random(random) {
        static const std::vector<std::string> kTypes = {"nominal", "string", "real",
                                                        "integer", "date",   "Multi-Value"};
        for (int c = 0; c < 3; ++c) {
            std::string strConcept = "c" + std::to_string(c);
            CConcept& owner = m_kb.Concept(strConcept);
            for (int p = 0; p < 5; ++p) {
                // p1 and p10 make one token the beginning of another.
                std::string strProperty = p == 4 ? "p10" : "p" + std::to_string(p);
                std::string strType = PickOf(m_random, kTypes);
                CProperty& property =
                    m_kb.Property(owner, strProperty, strType, {"a", "b", "c", "B"});
                property.m_strPrompt = strConcept + "." + strProperty + "?";
                if (Pick(m_random, 4) == 0)
                    property.m_strDefault = PickOf(m_random, kValues);
                m_listSlots.push_back({strConcept, strProperty, strType});
            }
        }
        m_listSlots.push_back({"c0", "ghost", ""});  // a property the knowledge base lacks
        m_listSlots.push_back({"nowhere", "p0", ""});
        for (int p = 0; p < 3; ++p) {
            CConcept& out = p == 0 ? m_kb.Concept("out") : *m_pOut;
            m_pOut = &out;
            std::string strType = p == 2 ? "real" : "Multi-Value";
            m_kb.Property(out, "r" + std::to_string(p), strType);
            m_listOutputs.push_back({"out", "r" + std::to_string(p), strType});
        }
        m_listReadable = m_listSlots;
        m_listReadable.insert(m_listReadable.end(), m_listOutputs.begin(), m_listOutputs.end());
        m_listWritable = m_listOutputs;
        for (int n = 0; n < 3; ++n) m_listWritable.push_back(PickOf(m_random, m_listSlots));

        std::vector<std::string> clusters;
        for (int k = 0; k < 1 + Pick(m_random, 2); ++k) {
            std::string strCluster = "k" + std::to_string(k);
            CCluster& cluster = m_kb.Cluster(strCluster);
            for (int r = 0, nRules = 3 + Pick(m_random, 8); r < nRules; ++r)
                m_kb.Rule(cluster, "r" + std::to_string(r), Condition(), Action());
            clusters.push_back(strCluster);
        }
        CInference& inference = m_kb.Inference("run", {});
        for (const auto& strCluster : clusters) inference.m_listClusters.AddTail(strCluster);
    }

    Fixture::CKbBuilder& Builder() { return m_kb; }
    const std::vector<CSlotName>& Slots() const { return m_listSlots; }
    const std::vector<CSlotName>& Outputs() const { return m_listOutputs; }

  private:
    std::string Ref(const CSlotName& slot) {
        return "@" + slot.strConcept + "." + slot.strProperty;
    }

    std::string Clause() {
        const CSlotName& slot = PickOf(m_random, m_listReadable);
        std::string ref = Ref(slot);
        std::string quoted = "\"" + PickOf(m_random, kCompared) + "\"";
        switch (Pick(m_random, 18)) {
            case 0:
            case 1:
            case 2:
                return ref + "==" + quoted;
            case 3:
            case 4:
                return ref + "!=" + quoted;
            case 5:
                return ref + ">" + std::to_string(Pick(m_random, 60));
            case 6:
                return ref + " <= 30.5";
            case 7:
                return "(" + ref + "-" + Ref(PickOf(m_random, m_listReadable)) + ")>=10";
            case 8:
                return "!" + ref + "==" + quoted;
            case 9:
                return ref + ">=#1/1/2026#";
            case 10:
                return "month(now)>" + std::to_string(Pick(m_random, 12));
            case 11:
                return ref + "+1==" + std::to_string(Pick(m_random, 50));
            case 12:
                return quoted + "==" + ref;
            case 13:
                return "1==1";
            case 14:  // one token the beginning of another
                return "@" + slot.strConcept + ".p1" + PickOf(m_random, kOperators) + "@" +
                       slot.strConcept + ".p10" + (Pick(m_random, 2) ? "==" + quoted : "");
            case 15:  // a reference glued to what stands before it
                return std::string(Pick(m_random, 2) ? "1" : "\"a\"") + ref + "==" + quoted;
            case 16:
                return ref + PickOf(m_random, kOperators) + quoted + "==1";
            default:
                return ref + "==" + ref;
        }
    }

    std::string Condition() {
        std::string text = Clause();
        for (int n = Pick(m_random, 3); n > 0; --n) {
            std::string clause = Pick(m_random, 5) == 0 ? text : Clause();  // repeated clauses
            switch (Pick(m_random, 4)) {
                case 0:
                    text = text + " && " + clause;
                    break;
                case 1:
                    text = text + "||" + clause;
                    break;
                case 2:
                    text = "(" + text + ")&&" + clause;
                    break;
                default:
                    text = "!(" + text + ")||" + clause;
                    break;
            }
        }
        return text;
    }

    std::string Action() {
        std::string action;
        // Now and then blanks around "=", text before an assignment (read
        // otherwise) or no closing ";".
        for (int n = 1 + Pick(m_random, 2); n > 0; --n) {
            const CSlotName& slot = PickOf(m_random, m_listWritable);
            if (Pick(m_random, 20) == 0)
                action += "x";
            action += Ref(slot) + (Pick(m_random, 8) == 0 ? " = " : "=");
            if (slot.strType == "real" || slot.strType == "integer" || slot.strType == "date")
                action += Pick(m_random, 2) ? std::to_string(Pick(m_random, 50))
                                            : Ref(PickOf(m_random, m_listSlots)) + "*2";
            else
                action += "\"" + PickOf(m_random, kValues) + "\"";
            if (n > 1 || Pick(m_random, 10) != 0)
                action += ";";
        }
        return action;
    }

    Random& m_random;
    Fixture::CKbBuilder m_kb;
    CConcept* m_pOut = nullptr;
    std::vector<CSlotName> m_listSlots;
    std::vector<CSlotName> m_listOutputs;
    std::vector<CSlotName> m_listReadable;
    std::vector<CSlotName> m_listWritable;
};

// One document with its view, port and clock, as a screen sees them.
struct CConsultation {
    CConsultation(const Fixture::Bytes& bytes, bool bCompiled, bool bIncremental = false)
        : pDoc(Fixture::OpenKb(bytes)) {
        pDoc->AddView(&view);
        view.SetPromptPort(&port);
        view.SetClock(&clock);
        view.GetCompiledConditions().SetEnabled(bCompiled);
        view.GetIncrementalRuns().SetEnabled(bIncremental);
        // Each prompt with its kind and the working memory it was shown over:
        // a rule that asks sees what the rules before it left.
        port.SetRecorder([this](const CQueuedPromptPort::CRecord& record) {
            listPrompts.push_back(std::to_string(static_cast<int>(record.nKind)) + ":" +
                                  record.strConcept + "." + record.strProperty + "=" +
                                  record.strAnswer + "|" + record.strRejected + " over " + Slots());
        });
        pDoc->NewWorkingMemory();
    }

    // Working memory's slots in order, with their values, as text.
    std::string Slots() const {
        std::string state;
        for (const auto& assoc : *pDoc->m_pWorkingMemory) {
            state += assoc.key + "{";
            if (auto* pSlot = dynamic_cast<const CValueList*>(assoc.value))
                for (std::size_t n = 0; n < pSlot->GetSize(); ++n)
                    state += pSlot->GetValue(n)->GetText() + "|";
            state += "}";
        }
        return state;
    }

    // Everything a run may have changed, as text.
    std::string State() const {
        std::string state = Slots();
        state += " concept=" + pDoc->m_pCurConcept->m_strName +
                 " property=" + pDoc->m_pCurProperty->m_strName +
                 " rule=" + pDoc->m_pCurRule->m_strName + " prompts:";
        for (const auto& prompt : listPrompts) state += prompt + ";";
        return state;
    }

    std::unique_ptr<CZenkorDoc> pDoc;
    CInterpreterView view;
    CQueuedPromptPort port;
    CFixedClock clock{CDateTime{2026, 3, 18, 9, 30, 0}};
    std::vector<std::string> listPrompts;
};

// One random consultation: symptoms given and taken back, answers queued,
// the conclusions removed before each run, as the diagnosis screen does.
// Answers left over stay queued for both alike.
void RunSequence(unsigned nSeed, std::size_t& nCompiled) {
    Random random(nSeed);
    CRandomKb kb(random);
    Fixture::Bytes bytes = kb.Builder().GetBytes();
    CConsultation compiled(bytes, true);
    CConsultation textual(bytes, false);
    static const std::vector<std::string> kAnswers = {"a", "b",        "45",        "12",
                                                      "",  "1/3/2026", "18/3/2026", "x"};
    for (int nStep = 0; nStep < 8; ++nStep) {
        const CSlotName& slot = PickOf(random, kb.Slots());
        std::string value = PickOf(random, kValues);
        int nAnswers = Pick(random, 3);
        std::vector<std::string> answers;
        for (int n = 0; n < nAnswers; ++n) answers.push_back(PickOf(random, kAnswers));
        int nChange = Pick(random, 7);
        for (CConsultation* pRun : {&compiled, &textual}) {
            CZenkorDoc& doc = *pRun->pDoc;
            for (const auto& answer : answers) pRun->port.QueueAnswer(answer);
            if (nChange <= 3)
                AssignValue(doc, slot.strConcept, slot.strProperty, value);
            else if (nChange == 4)
                RemoveValues(doc, slot.strConcept, slot.strProperty);
            else if (nChange == 5)
                RemoveValue(doc, slot.strConcept, slot.strProperty, value);
            for (const CSlotName& out : kb.Outputs())
                RemoveValues(doc, out.strConcept, out.strProperty);
            RunInference(doc, "run");
        }
        ASSERT_EQ(compiled.State(), textual.State()) << "seed " << nSeed << ", step " << nStep;
    }
    nCompiled += compiled.view.GetCompiledConditions().GetCompiledFirings();
}

// What a conclusion recorder holds, as text.
std::string Recorded(const CConclusionRecorder& recorder) {
    std::string text;
    for (const CRuleFiring& firing : recorder.GetFirings()) {
        text += firing.strCluster + "/" + firing.strRule + "[";
        for (const CClauseSeen& seen : firing.listClauses)
            text += seen.clause.strConcept + "." + seen.clause.strProperty +
                    (seen.clause.bCompared ? "==" + seen.clause.strValue : "") +
                    (seen.clause.bSettled ? " settled" : "") + (seen.bMatched ? " met" : "") + ",";
        text += "]->";
        for (const auto& conclusion : firing.listConclusions)
            text += conclusion.strConcept + "." + conclusion.strProperty + "=" +
                    conclusion.strValue + ",";
        text += ";";
    }
    return text;
}

// Working memory and cursors of one consultation copied into another document
// of the same knowledge base: the same slots in the same order, the cursors
// at the objects of the same names.
void CopyConsultation(const CConsultation& from, CConsultation& to) {
    CZenkorDoc& doc = *to.pDoc;
    doc.NewWorkingMemory();
    std::vector<const CNameMap<CObject*>::CAssoc*> slots;
    for (const auto& assoc : *from.pDoc->m_pWorkingMemory) slots.push_back(&assoc);
    // A new key goes to the front of its bucket: inserted last to first.
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
        std::vector<std::string> values;
        if (auto* pSlot = dynamic_cast<const CValueList*>((*it)->value))
            for (std::size_t n = 0; n < pSlot->GetSize(); ++n)
                values.push_back(pSlot->GetValue(n)->GetText());
        doc.m_pWorkingMemory->SetValues((*it)->key, values);
    }
    doc.m_mapConcepts.Lookup(from.pDoc->m_pCurConcept->m_strName, doc.m_pCurConcept);
    for (const auto& entry : doc.m_mapConcepts)
        if (auto* pConcept = dynamic_cast<CConcept*>(entry.value))
            pConcept->m_mapProperties.Lookup(from.pDoc->m_pCurProperty->m_strName,
                                             doc.m_pCurProperty);
}

// One random consultation on the incremental path, each run checked against a
// full textual run of a fresh document given the same working memory, cursors
// and waiting answers. Besides the symptom changes, a step may start a new
// case or empty slots in place. Most runs are watched by one of two
// explanation recorders, cleared before each run as the screens do, the other
// runs by none, so that a recorder also meets runs it did not see.
struct CSaved {
    std::size_t nRules = 0;           // rules left out
    std::size_t nWatchedFirings = 0;  // firings recorded in watched runs that left rules out
};

// A slot changed in place as a screen may change it, through working
// memory's own edit: a value replaced (the list made anew with the others
// kept), a value taken out or one added.
void EditInPlace(Random& random, CZenkorDoc& doc, const CSlotName& slot, const std::string& value) {
    const std::string strKey = SlotKey(slot.strConcept, slot.strProperty);
    CWorkingMemory::CSlotEdit edit = doc.m_pWorkingMemory->Edit(strKey);
    if (!edit)
        return;
    int nEdit = Pick(random, 3);
    const std::size_t nSize = edit.List().GetSize();
    if (nSize == 0 || nEdit == 0) {
        edit.Add(value);
        return;
    }
    auto nAt = static_cast<std::size_t>(Pick(random, static_cast<int>(nSize)));
    if (nEdit == 1) {
        std::vector<std::string> values;
        for (std::size_t n = 0; n < nSize; ++n)
            values.push_back(n == nAt ? value : edit.List().GetValue(n)->GetText());
        doc.m_pWorkingMemory->SetValues(strKey, values);
    } else {
        edit.RemoveAt(nAt);
    }
}

// How many random consultations to run; FULBEX_DIFFERENTIAL_SEEDS asks for
// more (or fewer) than the default.
unsigned SeedCount() {
    const char* pszSeeds = std::getenv("FULBEX_DIFFERENTIAL_SEEDS");
    if (pszSeeds == nullptr || *pszSeeds == '\0')
        return 3000;
    unsigned long nSeeds = std::strtoul(pszSeeds, nullptr, 10);
    return nSeeds == 0 || nSeeds > 10000000 ? 3000u : static_cast<unsigned>(nSeeds);
}

// A queued answer, or this for a prompt cancelled.
const std::string kCancel = "(cancel)";

void Queue(CQueuedPromptPort& port, const std::string& strAnswer) {
    if (strAnswer == kCancel)
        port.QueueCancel();
    else
        port.QueueAnswer(strAnswer);
}

void RunIncrementalSequence(unsigned nSeed, CSaved& nSaved) {
    Random random(nSeed);
    CRandomKb kb(random);
    Fixture::Bytes bytes = kb.Builder().GetBytes();
    CConsultation incremental(bytes, true, true);
    // Every third consultation runs plainly whenever a change reaches a
    // third of the rules, the others never.
    incremental.view.GetIncrementalRuns().SetPlainRunFrom(nSeed % 3 == 0 ? 33 : 101);
    // Every run that takes the journal's word for what changed is checked
    // against a look at every slot.
    incremental.view.GetIncrementalRuns().SetCrossCheck(true);
    static const std::vector<std::string> kAnswers = {"a", "b",        "45",        "12",
                                                      "",  "1/3/2026", "18/3/2026", "x"};
    std::vector<std::string> queued;  // every answer queued so far, in order
    CConclusionRecorder recorders[2];
    std::size_t nRules = 0;
    for (const auto& assoc : incremental.pDoc->m_mapClusters)
        nRules += static_cast<const CCluster*>(assoc.value)->m_mapRules.GetCount();
    for (int nStep = 0; nStep < 12; ++nStep) {
        CZenkorDoc& doc = *incremental.pDoc;
        int nChanges = 1 + Pick(random, 2);
        for (int nChange = 0; nChange < nChanges; ++nChange) {
            const CSlotName& slot = PickOf(random, kb.Slots());
            std::string value = PickOf(random, kValues);
            int nKind = Pick(random, 12);
            if (nKind <= 5)
                AssignValue(doc, slot.strConcept, slot.strProperty, value);
            else if (nKind <= 7)
                RemoveValues(doc, slot.strConcept, slot.strProperty);
            else if (nKind == 8)
                RemoveValue(doc, slot.strConcept, slot.strProperty, value);
            else if (nKind == 9)
                RemoveValuesMatching(doc, "", slot.strProperty);
            else if (nKind == 10 && Pick(random, 3) == 0)
                doc.NewWorkingMemory();
            else if (nKind == 11)
                EditInPlace(random, doc, slot, value);
        }
        for (int n = Pick(random, 3); n > 0; --n) {
            // Now and then a prompt closed without OK.
            queued.push_back(Pick(random, 6) == 0 ? kCancel : PickOf(random, kAnswers));
            Queue(incremental.port, queued.back());
        }
        if (Pick(random, 4) != 0)
            for (const CSlotName& out : kb.Outputs())
                RemoveValues(doc, out.strConcept, out.strProperty);

        CConsultation full(bytes, false, false);
        CopyConsultation(incremental, full);
        for (std::size_t n = queued.size() - incremental.port.Pending(); n < queued.size(); ++n)
            Queue(full.port, queued[n]);
        incremental.listPrompts.clear();
        int nWatch = Pick(random, 5);  // 0, 1: the first recorder; 2: the second; else none
        CConclusionRecorder* pRecorder = nWatch <= 1   ? &recorders[0]
                                         : nWatch == 2 ? &recorders[1]
                                                       : nullptr;
        CConclusionRecorder fullRecorder;
        if (pRecorder) {
            pRecorder->Clear();
            CRecordingScope scope(doc, *pRecorder);
            CRecordingScope fullScope(*full.pDoc, fullRecorder);
            RunInference(doc, "run");
            RunInference(*full.pDoc, "run");
        } else {
            RunInference(doc, "run");
            RunInference(*full.pDoc, "run");
        }
        ASSERT_EQ(incremental.State(), full.State()) << "seed " << nSeed << ", step " << nStep;
        std::size_t nLeftOut = nRules - incremental.view.GetIncrementalRuns().GetLastFirings();
        nSaved.nRules += nLeftOut;
        if (pRecorder) {
            ASSERT_EQ(Recorded(*pRecorder), Recorded(fullRecorder))
                << "seed " << nSeed << ", step " << nStep;
            if (nLeftOut > 0)
                nSaved.nWatchedFirings += pRecorder->GetFirings().size();
        }
    }
}

TEST(Differential, RepeatedRunsMatchAFullTextualRun) {
    CSaved nSaved;
    const unsigned nSeeds = SeedCount();
    for (unsigned nSeed = 1; nSeed <= nSeeds; ++nSeed) {
        RunIncrementalSequence(nSeed, nSaved);
        if (HasFatalFailure())
            return;
    }
    // Rules must be left out often enough, and recorded while they are, or
    // the test proves nothing.
    EXPECT_GT(nSaved.nRules, std::size_t{nSeeds} * 12u);
    EXPECT_GT(nSaved.nWatchedFirings, std::size_t{nSeeds});
}

TEST(Differential, CompiledConditionsMatchTheTextualTranslation) {
    std::size_t nCompiled = 0;
    const unsigned nSeeds = SeedCount();
    for (unsigned nSeed = 1; nSeed <= nSeeds; ++nSeed) {
        RunSequence(nSeed, nCompiled);
        if (HasFatalFailure())
            return;
    }
    // The compiled path must carry a fair share, or the test proves nothing.
    EXPECT_GT(nCompiled, std::size_t{nSeeds} * 8u);
}

}  // namespace
