// fulbex-kb dump, run as the knowledge engineer runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "KbFixture.h"

using namespace Fixture;
using Json = nlohmann::json;

namespace {

// One finished run of the tool. nStatus is its exit code, or -1 when it did not exit by itself;
// the two output streams are kept apart so that a test can demand that one of them is empty.
struct CRun {
    int nStatus;
    std::string strOut;
    std::string strErr;
};

// The command goes through the shell, so the tool's path, each argument and both redirect targets
// are quoted as single words. The output lands in "stdout" and "stderr" inside dir, and each run
// overwrites them: several runs may share one dir, but a test must not keep files of its own under
// those names.
CRun RunTool(const CTempDir& dir, const std::vector<std::string>& args) {
    std::string strCommand = ShellQuoted(FULBEX_KB_TOOL);
    for (const auto& arg : args) strCommand += " " + ShellQuoted(arg);
    auto out = dir.Path() / "stdout";
    auto err = dir.Path() / "stderr";
    strCommand += " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
    int nRaw = std::system(strCommand.c_str());
    // std::system returns a wait status, not an exit code: a tool that exits with 2 gives 512 on
    // Linux, from which WEXITSTATUS takes the 2. The macro means something only after WIFEXITED,
    // hence the -1 for a run that ended otherwise.
    return CRun{WIFEXITED(nRaw) ? WEXITSTATUS(nRaw) : -1, ReadFile(out), ReadFile(err)};
}

// For runs that must succeed without a word on stderr. It uses EXPECT because ASSERT cannot return
// from a function with a value; after a failed run the parse still happens, and throws if the
// output is not JSON.
Json DumpOk(const CTempDir& dir, const std::vector<std::string>& args) {
    CRun run = RunTool(dir, args);
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    return Json::parse(run.strOut);
}

}  // namespace

TEST(Dump, KnowledgeBaseInIterationOrderWithUtf8Texts) {
    CTempDir dir;
    CKbBuilder kb;
    FillMidSized(kb);
    auto path = dir.Write("Fulbex.KB", kb.GetBytes());
    Json out = DumpOk(dir, {"dump", path.string()});

    // The two headers and the four sections (inferences, concepts, clusters, images) make six, so
    // an extra top-level key fails here.
    EXPECT_EQ(out.size(), 6u);
    EXPECT_EQ(out["header1"], 0x01020304);
    EXPECT_EQ(out["header2"], 7);

    ASSERT_EQ(out["inferences"].size(), 2u);
    for (const auto& inference : out["inferences"]) {
        if (inference["key"] == "Confirm") {
            EXPECT_EQ(inference["clusters"], Json::parse(R"(["confirm","predict"])"));
        }
    }

    // The sections are arrays in the order of the loaded maps, so an entry is found by its key and
    // not by its position. The pointer leads into out, which must stay unchanged while it is used.
    const Json* pAphid = nullptr;
    for (const auto& concept1 : out["concepts"])
        if (concept1["key"] == "aphid")
            pAphid = &concept1;
    ASSERT_NE(pAphid, nullptr);
    EXPECT_EQ((*pAphid)["caption"], "المن");
    EXPECT_EQ((*pAphid)["parent"], 1);
    EXPECT_EQ((*pAphid)["number"], 2);
    EXPECT_EQ((*pAphid)["text2"], "carried two");
    const Json* pLeaves = nullptr;
    for (const auto& property : (*pAphid)["properties"])
        if (property["key"] == "leaves")
            pLeaves = &property;
    ASSERT_NE(pLeaves, nullptr);
    EXPECT_EQ((*pLeaves)["prompt"], "ما حالة الأوراق؟");
    EXPECT_EQ((*pLeaves)["number1"], 11);
    // The largest 32-bit value, 2^32 - 1, shows that the field is printed unsigned; a signed
    // conversion would give -1.
    EXPECT_EQ((*pLeaves)["number4"], 4294967295u);
    EXPECT_EQ((*pLeaves)["sources"], Json::parse(R"(["User","Rule"])"));
    // Allowed values in the loaded map's order: "با" sits in bucket 0 and comes first.
    ASSERT_EQ((*pLeaves)["allowed"].size(), 3u);
    // Each allowed value is a pair of the value and the text it maps to, which is empty here.
    EXPECT_EQ((*pLeaves)["allowed"][0], Json::parse(R"(["با",""])"));

    const Json* pPredict = nullptr;
    for (const auto& cluster : out["clusters"])
        if (cluster["key"] == "predict")
            pPredict = &cluster;
    ASSERT_NE(pPredict, nullptr);
    // list1: the rule "b" (also in the rule map), the cluster itself, null.
    const Json& list1 = (*pPredict)["list1"];
    // The size is asserted before the indexing: on a const Json, operator[] with an index past the
    // end is undefined behaviour.
    ASSERT_EQ(list1.size(), 3u);
    EXPECT_EQ(list1[0]["class"], "CRule");
    EXPECT_EQ(list1[1]["class"], "CCluster");
    EXPECT_TRUE(list1[2].is_null());
    EXPECT_EQ((*pPredict)["list2"][0]["class"], "CConcept");
    std::vector<std::string> rules;
    for (const auto& rule : (*pPredict)["rules"]) rules.push_back(rule["key"]);
    EXPECT_EQ(rules.size(), 3u);
    for (const auto& rule : (*pPredict)["rules"])
        if (rule["key"] == "b") {
            EXPECT_EQ(rule["number"], 5);
            EXPECT_EQ(rule["action"], "@disorders.suspected=\"المن\";");
        }

    ASSERT_EQ(out["images"].size(), 2u);
}

// Classes and objects share one running index that starts at 1: CCluster is 1, the cluster 2,
// CRule 3 and the rules "b", "a", "r" are 4, 5, 6. In list1 the word 0x0002 therefore refers back
// to the cluster and 0x0000 is null, while 0x8003 announces a new object of the class with index
// 3. "a" and "r" share a bucket, and the one loaded later is listed first, which gives "r", "a".
TEST(Dump, OrderAndReferencesOfAHandMadeFile) {
    // Pairs stored "b", "a", "r" list as "r", "a", "b"; REF gives load-table indexes.
    Bytes bytes = CByteWriter()
                      .Dword(1)
                      .Dword(2)
                      .Count(0)
                      .Count(0)
                      .Count(1)
                      .Text("k")
                      .NewClass("CCluster")
                      .Text("k")  // class 1, cluster 2
                      .Count(2)
                      .Word(0x0002)
                      .Word(0x0000)
                      .Count(0)
                      .Count(3)
                      .Text("b")
                      .NewClass("CRule")
                      .Text("b")
                      .Text("c")
                      .Text("a")
                      .Dword(1)  // 3, 4
                      .Text("a")
                      .Word(0x8003)
                      .Text("a")
                      .Text("")
                      .Text("")
                      .Dword(2)  // 5
                      .Text("r")
                      .Word(0x8003)
                      .Text("r")
                      .Text("")
                      .Text("")
                      .Dword(3)  // 6
                      .Count(0)
                      .GetBytes();
    CTempDir dir;
    Json out = DumpOk(dir, {"dump", dir.Write("f.KB", bytes).string()});
    Json expected = Json::parse(R"({"header1":1,"header2":2,"inferences":[],"concepts":[],
        "clusters":[{"key":"k","name":"k","list1":[{"class":"CCluster","index":2},null],"list2":[],
          "rules":[{"key":"r","name":"r","number":3,"condition":"","action":""},
                   {"key":"a","name":"a","number":2,"condition":"","action":""},
                   {"key":"b","name":"b","number":1,"condition":"c","action":"a"}]}],
        "images":[]})");
    // This comparison covers every value and the order inside arrays, but not the order of object
    // keys, because Json sorts them when it parses. The key order is therefore checked on the raw
    // output below.
    EXPECT_EQ(out, expected);
    // The keys come in the documented order.
    CRun run = RunTool(dir, {"dump", (dir.Path() / "f.KB").string()});
    EXPECT_LT(run.strOut.find("\"header1\""), run.strOut.find("\"inferences\""));
    EXPECT_LT(run.strOut.find("\"concepts\""), run.strOut.find("\"clusters\""));
    EXPECT_LT(run.strOut.find("\"clusters\""), run.strOut.find("\"images\""));
}

TEST(Dump, WorkingMemory) {
    CWmBuilder wm;
    CWMemory& memory = wm.Memory("case");
    wm.Slot(memory, "aphid-leaves", {"curled", Cp1256Of("القرون")});
    wm.Slot(memory, "disorders-suspected", {});
    CTempDir dir;
    auto path = dir.Write("Fulbex_WM.KB", wm.GetBytes());
    Json out = DumpOk(dir, {"dump", "--wm", path.string()});
    ASSERT_EQ(out["memories"].size(), 1u);
    EXPECT_EQ(out["memories"][0]["key"], "case");
    EXPECT_EQ(out["memories"][0]["name"], "case");
    const Json& slots = out["memories"][0]["slots"];
    ASSERT_EQ(slots.size(), 2u);
    // Slots come in map order, so the loop tells them apart by key. With exactly two slots and
    // "aphid-leaves" counted once, the other one must have gone through the else branch.
    int nFound = 0;
    for (const auto& slot : slots) {
        if (slot[0] == "aphid-leaves") {
            EXPECT_EQ(slot[1], Json::parse(R"(["curled","القرون"])"));
            ++nFound;
        } else {
            EXPECT_EQ(slot, Json::parse(R"(["disorders-suspected",[]])"));
        }
    }
    EXPECT_EQ(nFound, 1);
    // A file of zero bytes opens as a working memory without entries; it is not a format error.
    EXPECT_EQ(DumpOk(dir, {"dump", "--wm", dir.Write("empty", {}).string()}),
              Json::parse(R"({"memories":[]})"));
}

TEST(Dump, FailuresPrintTheMessageAloneAndExitTwo) {
    CTempDir dir;
    CKbBuilder kb;
    FillMidSized(kb);
    std::string strMissing = (dir.Path() / "none.KB").string();
    std::string strCut = dir.Write("cut.KB", Truncated(kb.GetBytes(), 40)).string();
    // Eight bytes hold just the two headers and stop where the first map's count should stand.
    // Even an empty knowledge base needs four more counts of two bytes each, 16 bytes in total.
    std::string strHeaders =
        dir.Write("headers.KB", CByteWriter().Dword(1).Dword(2).GetBytes()).string();
    struct Case {
        std::vector<std::string> args;
        std::string strMessage;
    } cases[] = {
        {{"dump", strMissing}, strMissing + " was not found.\n"},
        {{"dump", "--wm", strMissing}, strMissing + " was not found.\n"},
        {{"dump", strCut}, "Unexpected file format.\n"},
        {{"dump", strHeaders}, "Unexpected file format.\n"},
        {{"dump", "--wm", strCut}, "Unexpected file format.\n"},
        {{"dump", dir.Path().string()}, "Access to " + dir.Path().string() + " was denied.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        CRun run = RunTool(dir, c.args);
        EXPECT_EQ(run.nStatus, 2);
        EXPECT_EQ(run.strOut, "");
        // Compared whole, so a program name before the message, a usage text or a second line
        // would fail.
        EXPECT_EQ(run.strErr, c.strMessage);
    }
}

TEST(Dump, WrongArgumentsShowUsage) {
    CTempDir dir;
    // No file "a" exists in these runs, yet the status is 64 and not the 2 of a file that cannot
    // be opened: the arguments are judged before any file is touched.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"dump"}, {"dump", "a", "b"}, {"dump", "--nothing", "a"}}) {
        CRun run = RunTool(dir, args);
        EXPECT_EQ(run.nStatus, 64);
        EXPECT_EQ(run.strOut, "");
        EXPECT_NE(run.strErr.find("usage"), std::string::npos);
    }
}
