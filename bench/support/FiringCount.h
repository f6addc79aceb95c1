#pragma once

#include <cstdint>
#include <string>

#include "engine/FiringObserver.h"

// Counts the rules fired and those whose condition held, for runs with repeated
// runs switched off (it does not follow them, so with them on it would make
// every rule fire). It never asks for the translated text, so the compiled
// conditions stay in use.
class CFiringCount : public CFiringObserver {
  public:
    void OnRuleFired(const CCluster*, const CRule&, const std::string&, bool bHeld) override {
        ++m_nFired;
        m_nHeld += bHeld ? 1 : 0;
    }
    bool WantsExpression() const override { return false; }

    std::uint64_t m_nFired = 0;
    std::uint64_t m_nHeld = 0;
};
