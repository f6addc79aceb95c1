// The whole program with repeated runs against the same program firing every
// rule: seeded random sessions, their commands drawn from the regression
// suite's own scripts (the screens' real sequences: symptoms given and taken
// back, new cases, prompts answered, cancelled and closed), each played on
// both and every state line compared. A state line shows the working memory
// at each step, prompts of an inference included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "KbFixture.h"
#include "session/JsonSession.h"
#include "engine/Clock.h"
#include "engine/IncrementalRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class CCurrentDir {
  public:
    explicit CCurrentDir(const fs::path& path) : m_previous(fs::current_path()) {
        fs::current_path(path);
    }
    ~CCurrentDir() { fs::current_path(m_previous); }

  private:
    fs::path m_previous;
};

// A knowledge base to play on, the day its sessions run and the commands
// they are drawn from.
struct CPlayground {
    fs::path folder;  // holds Fulbex.KB, Fulbex_WM.KB and what else the program reads
    CDateTime today;
    std::vector<std::vector<std::string>> scripts;  // the commands of each script
};

// The commands of a script that drive the screens: the ones that print or
// write files of their own are left out.
std::vector<std::string> CommandsOf(const fs::path& script) {
    std::vector<std::string> commands;
    static const std::vector<std::string> kKinds = {"click", "dblclk", "select", "escape",
                                                    "enter", "close",  "row"};
    std::ifstream in(script);
    for (std::string strLine; std::getline(in, strLine);) {
        Json command = Json::parse(strLine, nullptr, false);
        if (!command.is_array() || command.empty() || !command[0].is_string())
            continue;
        if (std::find(kKinds.begin(), kKinds.end(), command[0].get<std::string>()) != kKinds.end())
            commands.push_back(strLine);
    }
    return commands;
}

CDateTime DayOf(const fs::path& file) {
    std::ifstream in(file);
    int nDay = 0, nMonth = 0, nYear = 0;
    char slash = 0;
    in >> nDay >> slash >> nMonth >> slash >> nYear;
    return CDateTime{nYear, nMonth, nDay, 9, 30, 0};
}

std::vector<CPlayground> Playgrounds() {
    std::vector<CPlayground> grounds;
    CPlayground sample{FULBEX_RUN_DIR, CDateTime{2026, 12, 18, 9, 30, 0}, {}};
    for (const auto& entry : fs::directory_iterator(FULBEX_SESSION_SCRIPTS))
        if (entry.path().extension() == ".jsonl")
            sample.scripts.push_back(CommandsOf(entry.path()));
    grounds.push_back(sample);
    for (const auto& entry : fs::directory_iterator(FULBEX_CASE_SESSIONS)) {
        if (!entry.is_directory())
            continue;
        CPlayground ground{entry.path(), DayOf(entry.path() / "today"), {}};
        ground.scripts.push_back(CommandsOf(entry.path() / "script.jsonl"));
        // The sample's sequences reach other screens of the same program.
        ground.scripts.insert(ground.scripts.end(), sample.scripts.begin(), sample.scripts.end());
        grounds.push_back(ground);
    }
    return grounds;
}

// What the session prints, played in a fresh copy of the folder.
std::string Play(const CPlayground& ground, const std::string& strScript, const fs::path& work,
                 bool bRepeatedRuns) {
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(ground.folder, work, fs::copy_options::recursive);
    CIncrementalRuns::SetEnabledByDefault(bRepeatedRuns);
    CFixedClock clock(ground.today);
    std::istringstream in(strScript);
    std::ostringstream out;
    std::ostringstream err;
    {
        CCurrentDir here(work);
        CJsonSession session(in, out, err);
        session.Run(&clock);
    }
    CIncrementalRuns::SetEnabledByDefault(true);
    return out.str();
}

unsigned SeedCount() {
    const char* pszSeeds = std::getenv("FULBEX_SESSION_DIFFERENTIAL_SEEDS");
    if (pszSeeds == nullptr || *pszSeeds == '\0')
        return 300;
    unsigned long nSeeds = std::strtoul(pszSeeds, nullptr, 10);
    return nSeeds == 0 || nSeeds > 10000000 ? 300u : static_cast<unsigned>(nSeeds);
}

// The kept cases where a prompt opened in a repeated run after a new case once
// showed less than the full run: their scripts whole, line for line.
TEST(SessionDifferential, KeptCasesPrintWhatFullRunsPrint) {
    Fixture::CTempDir dir;
    const fs::path work = dir.Path() / "session";
    for (const CPlayground& ground : Playgrounds()) {
        if (ground.folder == fs::path(FULBEX_RUN_DIR))
            continue;
        std::string strScript;
        for (const std::string& strLine : ground.scripts.front()) strScript += strLine + "\n";
        EXPECT_EQ(Play(ground, strScript, work, true), Play(ground, strScript, work, false))
            << ground.folder;
    }
}

TEST(SessionDifferential, RepeatedRunsPrintWhatFullRunsPrint) {
    const std::vector<CPlayground> grounds = Playgrounds();
    ASSERT_GE(grounds.size(), 3u);
    Fixture::CTempDir dir;
    const fs::path work = dir.Path() / "session";
    const unsigned nSeeds = SeedCount();
    std::size_t nPrompts = 0;
    for (unsigned nSeed = 1; nSeed <= nSeeds; ++nSeed) {
        std::mt19937 random(nSeed);
        const CPlayground& ground = grounds[random() % grounds.size()];
        // Pieces of the scripts, each a few commands in their order, the
        // first from a script's start.
        std::string strScript;
        for (unsigned nPiece = 0, nPieces = 2 + random() % 10; nPiece < nPieces; ++nPiece) {
            const auto& script = ground.scripts[random() % ground.scripts.size()];
            if (script.empty())
                continue;
            std::size_t nFrom = nPiece == 0 ? 0 : random() % script.size();
            std::size_t nUntil = std::min(script.size(), nFrom + 1 + random() % 8);
            for (std::size_t n = nFrom; n < nUntil; ++n) strScript += script[n] + "\n";
        }
        const std::string strFull = Play(ground, strScript, work, false);
        const std::string strRepeated = Play(ground, strScript, work, true);
        if (strRepeated != strFull) {
            std::istringstream full(strFull), repeated(strRepeated);
            std::string strWant, strHave;
            int nLine = 0;
            while (std::getline(full, strWant) && std::getline(repeated, strHave) &&
                   strWant == strHave)
                ++nLine;
            FAIL() << "seed " << nSeed << " on " << ground.folder << ", state line " << nLine
                   << "\n full runs: " << strWant << "\n  repeated: " << strHave
                   << "\nscript:\n"
                   << strScript;
        }
        // A prompt shown while a run is open: dialogs 152 to 154.
        for (const char* pszOpened : {"{\"opened\":152}", "{\"opened\":153}", "{\"opened\":154}"})
            for (std::size_t at = strFull.find(pszOpened); at != std::string::npos;
                 at = strFull.find(pszOpened, at + 1))
                ++nPrompts;
    }
    // The sessions must reach prompts often enough, or the test proves little.
    EXPECT_GT(nPrompts, std::size_t{nSeeds} / 4);
}

}  // namespace
