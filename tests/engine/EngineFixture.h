#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KbFixture.h"
#include "engine/Clock.h"
#include "engine/InterpreterView.h"
#include "engine/QueuedPromptPort.h"

// A small knowledge base with one property of every type, a document with an
// interpreter view, queued answers, a clock fixed at 18/12/2026 12:00 and a
// rule whose document and view are set, as FireRule leaves them.
//   plant: age real, weight real (default 10), count integer, sowing date,
//          stage nominal (seedling, flowering), note string, kind nominal
//          (default faba)
//   leaf:  symptom Multi-Value, spots nominal (yes, no)
//   disorders: suspected Multi-Value, confirmed Multi-Value
class CEngineTest : public ::testing::Test {
  protected:
    CEngineTest();

    // The slot's values, or {"<absent>"}.
    std::vector<std::string> Slot(const std::string& strConcept, const std::string& strProperty);
    // Sets the slot to exactly these values (an empty list leaves it present but empty).
    void SetSlot(const std::string& strConcept, const std::string& strProperty,
                 std::vector<std::string> values);

    Fixture::CKbBuilder m_kb;
    CZenkorDoc& m_doc;
    CInterpreterView m_view;
    CQueuedPromptPort m_port;
    CFixedClock m_clock{CDateTime{2026, 12, 18, 12, 0, 0}};
    CRule m_rule;
    std::vector<CQueuedPromptPort::CRecord> m_listPrompts;
};
