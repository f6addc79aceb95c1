// Working memories against a knowledge base: one row per fault, at its slot's line.
#include <gtest/gtest.h>

#include "KbSourceReader.h"
#include "KbWmCheck.h"

namespace {

// The concept name "plant-part" contains the separator of slot keys, so a key cannot simply be cut
// at its first "-". One property takes several values, one a single value and one a number, which
// gives each kind of fault something to break.
const char* const kKb = R"(concepts:
  leaves:
    properties:
      spots: {type: Multi-Value, values: [صفراء, بنية]}
      colour: {type: nominal, values: [أخضر]}
  plant-part:
    properties:
      age: {type: real}
)";

struct CRow {
    const char* pszSlot;     // "key: [values]"
    const char* pszMessage;  // empty: no fault
};

const CRow kRows[] = {
    {"leaves-spots: [صفراء, بنية]", ""},
    {"plant-part-age: ['12.5']", ""},  // a concept name with a "-" in it
    {"leaves-spotz: [صفراء]", "concept \"leaves\" has no property \"spotz\""},
    {"roots-state: [x]", "no concept of kb.yaml starts this key"},
    {"leaves-spots: [حمراء]", "\"حمراء\" is not among the allowed values"},
    {"leaves-colour: [أخضر, أخضر]", "holds 2 values, but the \"nominal\" property keeps one"},
    {"plant-part-age: [old]", "\"old\" is not a number"},
};

TEST(WmCheck, OneFindingPerFault) {
    CKbSource kb;
    std::vector<CSourceError> listErrors;
    ASSERT_TRUE(ReadKbSource(kKb, "kb.yaml", kb, listErrors));
    for (const CRow& row : kRows) {
        CWmSource memories;
        ASSERT_TRUE(
            ReadWmSource(std::string("memories:\n  m:\n    slots:\n      ") + row.pszSlot + "\n",
                         "wm.yaml", memories, listErrors))
            << row.pszSlot;
        std::vector<CSourceError> listFound;
        CheckWmAgainstKb(memories, kb, listFound);
        if (!*row.pszMessage) {
            // googletest evaluates the streamed text after a failure and not otherwise, so
            // listFound[0] is not touched while the list is empty.
            EXPECT_TRUE(listFound.empty()) << row.pszSlot << ": " << listFound[0].Format();
            continue;
        }
        // Exactly one finding, so a fault that is reported twice fails as well.
        ASSERT_EQ(listFound.size(), 1u) << row.pszSlot;
        EXPECT_EQ(listFound[0].m_nLine, 4);
        EXPECT_NE(listFound[0].Format().find(row.pszMessage), std::string::npos)
            << listFound[0].Format();
    }
}

}  // namespace
