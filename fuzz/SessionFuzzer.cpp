// Plays arbitrary command lines against the whole program, as `fulbex-kb session` does,
// in a copy of the sample's run folder.
//
// Beyond "no crash, no hang, no unchecked allocation" it checks what the session and the
// program promise: every input ends with the program ended (the last state line names no
// dialog) and no fault of the program; the output grows with the input and no faster; the
// data files keep their bytes, and nothing but the picture page "1.htm" is ever written.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "session/JsonSession.h"
#include "engine/Clock.h"
#include "fuzz/FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

const char* const kDataFiles[] = {"Fulbex.KB", "Fulbex_WM.KB"};

fs::path g_folder;
std::map<std::string, std::string> g_dataBytes;
std::set<std::string> g_listing;

// The program finds its files in the current directory; libFuzzer finds its own (corpus,
// dictionary, artifacts) relative to the one it started in. So the sample's folder is the
// current one only while an input runs.
class CInFolder {
  public:
    explicit CInFolder(const fs::path& folder) : m_previous(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CInFolder() { fs::current_path(m_previous); }
    CInFolder(const CInFolder&) = delete;
    CInFolder& operator=(const CInFolder&) = delete;

  private:
    fs::path m_previous;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(fs::current_path()))
        names.insert(fs::relative(entry.path()).string());
    return names;
}

}  // namespace

// A folder of its own with the sample in it, made once per fuzzing process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string strTemplate = (fs::temp_directory_path() / "fulbex-session-fuzz-XXXXXX").string();
    if (::mkdtemp(strTemplate.data()) == nullptr) {
        std::perror("session fuzzer: mkdtemp");
        std::abort();
    }
    g_folder = strTemplate;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_folder, ec);
    });
    fs::copy(FULBEX_RUN_DIR, g_folder, fs::copy_options::recursive);
    CInFolder inFolder(g_folder);
    // A picture page an earlier run of the program left in the run folder is no
    // part of the sample: every input starts without one.
    std::error_code ec;
    fs::remove("1.htm", ec);
    for (const char* pszName : kDataFiles) g_dataBytes[pszName] = ReadAll(pszName);
    g_listing = Listing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    CInFolder inFolder(g_folder);
    std::istringstream in(strInput);
    std::ostringstream out;
    std::ostringstream err;
    CFixedClock clock(CDateTime{2026, 12, 18, 12, 0, 0});
    CJsonSession session(in, out, err);
    const int nStatus = session.Run(&clock);
    FUZZ_CHECK(nStatus == CJsonSession::kExitOk || nStatus == CJsonSession::kExitRefused);

    const std::string strOut = out.str();
    FUZZ_CHECK(strOut.find("the session stopped") == std::string::npos);
    FUZZ_CHECK(!strOut.empty() && strOut.back() == '\n');
    const std::size_t nLastStart = strOut.rfind('\n', strOut.size() - 2);
    const nlohmann::json last = nlohmann::json::parse(
        strOut.substr(nLastStart == std::string::npos ? 0 : nLastStart + 1), nullptr, false);
    FUZZ_CHECK(!last.is_discarded() && last.contains("dialog") && last["dialog"].is_null());

    // One state line per command read, and one per dialog cancelled after the end.
    std::size_t nInLines = 1;
    for (char c : strInput) nInLines += c == '\n';
    std::size_t nOutLines = 0;
    for (char c : strOut) nOutLines += c == '\n';
    FUZZ_CHECK(nOutLines <= nInLines + CJsonSession::kMaxCancelled + 1);

    for (const char* pszName : kDataFiles) FUZZ_CHECK(ReadAll(pszName) == g_dataBytes[pszName]);
    std::error_code ec;
    fs::remove("1.htm", ec);
    FUZZ_CHECK(Listing() == g_listing);
    return 0;
}
