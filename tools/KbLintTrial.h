#pragma once

#include <memory>
#include <string>

#include "KbSource.h"
#include "engine/Tcl80.h"

// The engine itself tried on a condition, for lint: the knowledge base built
// from its source, with a working memory that holds a stand-in value of every
// property (a number for the bare kinds, an allowed value or a text for the
// quoted ones). The rewriting is the engine's own, so what it rejects there it
// rejects on any values of those kinds, short of a division by a value that is 0.
class CConditionTrial {
  public:
    explicit CConditionTrial(const CKbSource& source);
    ~CConditionTrial();
    CConditionTrial(const CConditionTrial&) = delete;
    CConditionTrial& operator=(const CConditionTrial&) = delete;

    // The interpreter's verdict on the condition (UTF-8) as the engine rewrites
    // it; Ok when the knowledge base could not be built for the trial.
    CTcl80::Status Try(const std::string& strCondition);

  private:
    struct CParts;
    std::unique_ptr<CParts> m_pParts;
};
