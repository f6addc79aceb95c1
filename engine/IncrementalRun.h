#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CCluster;
class CInterpreterView;
class CZenkorDoc;

// Runs of an inference that fire again only what a change of working memory
// can reach. A run is a sequence of firings, each a function of the slots it
// looks up (and of the user and the clock, for the firings that reach them).
// The first run of an inference records, for every rule in firing order, the
// slots it read, the stores it made and whether it reached outside; a later
// run compares the recorded slots working memory holds now, and those it
// held at the recorded run's start, with that start and fires, in rule
// order, only
//  - the rules that asked the user or read the clock (every time),
//  - the rules that read a slot whose content differs, and
//  - the readers, later in the order, of a slot a fired rule now stores
//    differently;
// every other rule's stores are known to be the recorded ones. Slots are put
// together from the recorded and the new stores as the run reaches them and
// at its end, each created at the place in the order where a full run would
// create it, so working memory ends byte for byte (slot order included) as a
// full run leaves it, with the same prompts and cursors. A slot removed
// since the last run (conclusions refreshed) is given back the list its
// removal took out, and only the values that differ are changed.
//
// On unless switched off. A firing observer that follows repeated runs (the
// explanation recorder does) is shown the recorded firing of every held rule
// that does not fire again; any other observer makes every rule fire.
//
// The knowledge base is taken as fixed while it keeps its version
// (CZenkorDoc::GetKbVersion, moved by every load and every change of a rule's
// texts or a property's type); the document, its version and the view are
// compared, and the inference's clusters and their maps' versions are checked,
// at every run.
class CIncrementalRuns {
  public:
    CIncrementalRuns();
    ~CIncrementalRuns();
    CIncrementalRuns(const CIncrementalRuns&) = delete;
    CIncrementalRuns& operator=(const CIncrementalRuns&) = delete;

    void SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }
    // Whether repeated runs made from now on start enabled: a test sets it
    // off to run the whole program firing every rule, to compare with.
    static void SetEnabledByDefault(bool bEnabled) { s_bEnabledByDefault = bEnabled; }

    // RunInference through the records (made on the first run).
    void Run(CZenkorDoc& doc, std::string_view strInference, CInterpreterView& view);

    // A repeated run whose change of working memory reaches this share of
    // the inference's rules (in percent, counting the readers of every
    // changed slot and the rules that reach outside) runs plainly instead,
    // leaving the record as it was; over 100, never.
    void SetPlainRunFrom(std::size_t nPercent) { m_nPlainFrom = nPercent; }

    // With this on, every run that takes working memory's journal for which
    // slots changed also compares them with what a look at every slot
    // finds, and throws std::logic_error where they differ. On in every
    // build but Release.
    void SetCrossCheck(bool bCrossCheck) { m_bCrossCheck = bCrossCheck; }

    // Forgets every record (never needed for correctness).
    void Clear();

    // Rules the last run fired (all of them on a first run).
    std::size_t GetLastFirings() const { return m_nLastFirings; }
    // Rules fired by every run so far, for counting over steps that run
    // several inferences.
    std::uint64_t GetTotalFirings() const { return m_nTotalFirings; }

    class CRecord;

  private:
    struct CNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::unique_ptr<CRecord>, CNameHash, std::equal_to<>>
        m_mapRecords;
    std::vector<CCluster*> m_clusters;  // the running inference's, kept for the next run
    const CZenkorDoc* m_pDoc = nullptr;
    std::uint64_t m_nKbVersion = 0;
    static inline bool s_bEnabledByDefault = true;
    bool m_bEnabled = s_bEnabledByDefault;
    bool m_bCrossCheck = false;
    std::size_t m_nPlainFrom = 75;
    std::size_t m_nLastFirings = 0;
    std::uint64_t m_nTotalFirings = 0;
};
