/*
 * Sets up what the engine tests start from: a small knowledge base, its document, and a view wired
 * to a prompt port and clock. The constructor then starts a new working memory and points the rule
 * at that document and view. Tests fill slots with SetSlot, run the engine and compare what Slot
 * returns.
 */
#include "EngineFixture.h"

#include "kb/Value.h"
#include "kb/ValueList.h"

// m_doc is a reference bound through m_kb, so m_kb must stay declared before it.
CEngineTest::CEngineTest() : m_doc(m_kb.Doc()) {
    CConcept& plant = m_kb.Concept("plant", "Plant");
    m_kb.Property(plant, "age", "real").m_strPrompt = "How old?";
    m_kb.Property(plant, "weight", "real").m_strDefault = "10";
    m_kb.Property(plant, "count", "integer").m_strPrompt = "How many?";
    m_kb.Property(plant, "sowing", "date").m_strPrompt = "Sown when?";
    CProperty& stage = m_kb.Property(plant, "stage", "nominal", {"seedling", "flowering"});
    stage.m_strPrompt = "Which stage?";
    stage.m_strCaption = "Stage";
    m_kb.Property(plant, "note", "string");
    m_kb.Property(plant, "kind", "nominal", {"faba", "broad"}).m_strDefault = "faba";
    CConcept& leaf = m_kb.Concept("leaf", "Leaf");
    m_kb.Property(leaf, "symptom", "Multi-Value", {"spots", "wilt"}).m_strCaption = "Symptom";
    m_kb.Property(leaf, "spots", "nominal", {"yes", "no"}).m_strPrompt = "Spots?";
    CConcept& disorders = m_kb.Concept("disorders");
    m_kb.Property(disorders, "suspected", "Multi-Value");
    m_kb.Property(disorders, "confirmed", "Multi-Value");

    m_doc.AddView(&m_view);
    m_view.SetPromptPort(&m_port);
    m_view.SetClock(&m_clock);
    // Keeps each record, so a test can show that nothing was asked by finding m_listPrompts empty.
    m_port.SetRecorder(
        [this](const CQueuedPromptPort::CRecord& record) { m_listPrompts.push_back(record); });
    m_doc.NewWorkingMemory();
    m_rule.m_pDoc = &m_doc;
    m_rule.m_pView = &m_view;
}

std::vector<std::string> CEngineTest::Slot(const std::string& strConcept,
                                           const std::string& strProperty) {
    // Goes through m_doc on each call because a test may have called NewWorkingMemory since; leaf
    // and spots give the key "leaf-spots".
    const CValueList* pSlot = m_doc.m_pWorkingMemory->FindList(strConcept + "-" + strProperty);
    if (pSlot == nullptr)
        return {"<absent>"};
    std::vector<std::string> values;
    for (std::size_t n = 0; n < pSlot->GetSize(); ++n)
        values.push_back(pSlot->GetValue(n)->GetText());
    return values;
}

void CEngineTest::SetSlot(const std::string& strConcept, const std::string& strProperty,
                          std::vector<std::string> values) {
    m_doc.m_pWorkingMemory->SetValues(strConcept + "-" + strProperty, values);
}
