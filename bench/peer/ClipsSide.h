#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// CLIPS running bench_peer's rule base through its C library, every fact made
// and its fields put through the API (no text parsed while measured). A slot
// is the ordered fact (slot K vX), each rule
//   (defrule rI (logical (slot A vX) (slot B vY)) => (assert (suspected dJ)))
// so that truth maintenance withdraws a conclusion that loses its support, as
// our screens do by removing the conclusions and running the inference again.
class CClipsSide {
  public:
    explicit CClipsSide(int nRules);
    ~CClipsSide();
    CClipsSide(const CClipsSide&) = delete;
    CClipsSide& operator=(const CClipsSide&) = delete;

    // Reset, 1,000 facts asserted, run. Returns the rules fired.
    long long FullEvaluation();
    // The changed slot's fact retracted, its new one asserted, run. Returns
    // the rules fired.
    long long ChangeSymptom();
    bool IsFlipped() const { return m_bFlipped; }
    // The values of the (suspected dJ) facts.
    std::set<std::string> Conclusions() const;

    // The binary load alone: a new, empty environment made beforehand
    // (PrepareLoad) and the rules loaded into it (Load).
    void PrepareLoad();
    bool Load();
    // The rules the last load holds.
    int LoadedRules() const;

  private:
    void* AssertSlot(int nSlot, int nValue);

    void* m_pEnv;
    void* m_pLoaded = nullptr;
    void* m_pTemplate = nullptr;  // the implied template of (slot ...)
    std::vector<void*> m_slots;   // the integers 0..999
    std::vector<void*> m_values;  // the symbols v0..v9
    void* m_pChanged = nullptr;
    bool m_bFlipped = false;
    std::filesystem::path m_path;
};
