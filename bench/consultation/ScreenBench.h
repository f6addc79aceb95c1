#pragma once

// What the consultation benchmarks share: counting the rules a step fired
// whichever way the view runs, and choosing a list item by its text.
#include <cstdint>
#include <string>

#include "FiringCount.h"
#include "engine/InterpreterView.h"
#include "platform/ListBox.h"

// Rules fired on one view: full runs are counted by an observer (repeated
// runs switched off, so every rule fires); repeated runs by the runs' own
// total.
class CFiringTally {
  public:
    explicit CFiringTally(CInterpreterView& view) : m_pView(&view) {}

    // Repeated runs on (counted by the runs) or off (every rule fires, counted here).
    void SetRepeated(bool bRepeated) {
        m_pView->GetIncrementalRuns().SetEnabled(bRepeated);
        m_pView->SetFiringObserver(bRepeated ? nullptr : &m_count);
    }
    // Rules fired since the last call.
    std::uint64_t Take() {
        const std::uint64_t nTotal = m_pView->GetIncrementalRuns().GetTotalFirings();
        const std::uint64_t nFired =
            m_pView->GetIncrementalRuns().IsEnabled() ? nTotal - m_nTotalSeen : m_count.m_nFired;
        m_nTotalSeen = nTotal;
        m_count.m_nFired = 0;
        return nFired;
    }

  private:
    CInterpreterView* m_pView;
    CFiringCount m_count;
    std::uint64_t m_nTotalSeen = 0;
};

// Selects the first item equal to the text as the user would; false when none is.
inline bool SelectText(CListBox& list, const std::string& strText) {
    for (int n = 0; n < list.GetCount(); ++n) {
        if (list.GetText(n) == strText) {
            return list.UserSelect(n);
        }
    }
    return false;
}
