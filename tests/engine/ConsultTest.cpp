// End-to-end consultations through `fulbex-kb consult` on a small knowledge
// base built with the fixture writer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "KbFixture.h"

namespace {

using Json = nlohmann::json;
using Fixture::Cp1256Of;

struct CRun {
    // Stays -1 when the tool did not exit normally, for instance when a signal ended it, so it
    // differs from every status expected here.
    int nStatus = -1;
    std::vector<std::string> listLines;  // stdout
    std::string strError;                // stderr
};

// Each test gets a fresh directory and knowledge base. Every Consult call starts a new process, so
// working memory does not carry over between calls, and it overwrites the script and output files
// of the call before.
class ConsultTest : public ::testing::Test {
  protected:
    ConsultTest() {
        Fixture::CKbBuilder kb;
        CConcept& plant = kb.Concept("plant", Cp1256Of("النبات"));
        kb.Property(plant, "age", "real").m_strPrompt = "How old?";
        kb.Property(plant, "stage", "nominal", {"seedling", "flowering"}).m_strPrompt =
            Cp1256Of("ما المرحلة؟");
        kb.Property(plant, "sowing", "date").m_strPrompt = "Sown?";
        CConcept& leaf = kb.Concept("leaf", "Leaf");
        kb.Property(leaf, "symptom", "Multi-Value", {"spots"});
        CConcept& disorders = kb.Concept("disorders");
        kb.Property(disorders, "suspected", "Multi-Value");
        kb.Property(disorders, "confirmed", "Multi-Value");
        // The stage clause stands first, so the list prompt for stage is expected before the text
        // prompt for age.
        kb.Rule(kb.Cluster("diagnose"), "r1", "@plant.stage==\"flowering\" && @plant.age>30",
                "@disorders.suspected=\"" + Cp1256Of("المن") + "\";");
        kb.Rule(kb.Cluster("sown"), "s1", "@plant.sowing>0", "@disorders.suspected=\"late\";");
        kb.Rule(kb.Cluster("Confirm"), "c1", "@leaf.symptom==\"spots\"",
                "@disorders.confirmed=\"" + Cp1256Of("المن") + "\";");
        // Neither inference lists Confirm, so the scripts reach that cluster through the collect
        // command.
        kb.Inference("pridect", {"diagnose"});
        kb.Inference("sowing", {"sown"});
        m_strKb = m_dir.Write("Fulbex.KB", kb.GetBytes()).string();
    }

    // The fixed --today keeps the date prompt's range independent of the day the tests run. An
    // empty strKb means the knowledge base written by the constructor.
    CRun Consult(const std::string& strScript, const std::string& strFlags = "--today 18/12/2026",
                 const std::string& strKb = "") {
        std::string script = (m_dir.Path() / "script.jsonl").string();
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the tool starts.
        std::ofstream(script, std::ios::binary) << strScript;
        std::string out = (m_dir.Path() / "out.txt").string();
        std::string err = (m_dir.Path() / "err.txt").string();
        // The command goes through a shell. strFlags is left bare so that it splits into separate
        // arguments; a path inside it must bring its own quotes, as ScriptFromAFile does.
        std::string command = std::string("'") + FULBEX_KB_TOOL + "' consult '" +
                              (strKb.empty() ? m_strKb : strKb) + "' " + strFlags + " < '" +
                              script + "' > '" + out + "' 2> '" + err + "'";
        CRun run;
        int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit with 3 comes back
        // as 768.
        run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream outFile(out);
        for (std::string line; std::getline(outFile, line);) run.listLines.push_back(line);
        std::stringstream errText;
        // An empty file inserts nothing and sets the fail bit of errText, but str() still returns
        // the empty text that callers compare with.
        errText << std::ifstream(err).rdbuf();
        run.strError = errText.str();
        return run;
    }

    Fixture::CTempDir m_dir;
    std::string m_strKb;
};

// Answers are queued before the inference that uses them, and the blank line in the script is
// skipped.
TEST_F(ConsultTest, PromptsTraceAndResults) {
    CRun run = Consult(
        "[\"answer\",\"flowering\"]\n"
        "\n"
        "[\"answer\",\"45\"]\n"
        "[\"infer\",\"pridect\"]\n"
        "[\"get\",\"disorders\",\"suspected\"]\n"
        "[\"get\",\"plant\",\"age\"]\n",
        "--today 18/12/2026 --trace");
    EXPECT_EQ(run.nStatus, 0) << run.strError;
    // Queued answers and the inference print no line of their own: two prompts, one traced rule
    // and two gets make the five lines. The trace shows the condition after substitution, with the
    // text quoted and the number bare.
    const std::vector<std::string> expected = {
        R"({"prompt":"list","concept":"plant","property":"stage","text":"ما المرحلة؟","answer":"flowering"})",
        R"({"prompt":"text","concept":"plant","property":"age","text":"How old?","answer":"45"})",
        R"({"cluster":"diagnose","rule":"r1","expression":"\"flowering\"==\"flowering\"&&45>30","held":true})",
        R"({"get":["المن"]})",
        R"({"get":["45"]})",
    };
    EXPECT_EQ(run.listLines, expected);
}

TEST_F(ConsultTest, WorkingMemoryCommands) {
    CRun run = Consult(
        "[\"assign\",\"leaf\",\"symptom\",\"spots\"]\n"
        "[\"assign\",\"leaf\",\"symptom\",\"wilt\"]\n"
        "[\"remove\",\"leaf\",\"symptom\",\"wilt\"]\n"
        "[\"assign\",\"plant\",\"age\",\"3\"]\n"
        "[\"removematching\",\"plant\",\"age\"]\n"
        "[\"wm\"]\n"
        "[\"remove\",\"plant\",\"age\"]\n"
        "[\"collect\",\"Confirm\",\"المن\"]\n"
        "[\"new\"]\n"
        "[\"collect\",\"Confirm\",\"المن\"]\n"
        "[\"clearaskable\"]\n"
        "[\"collect\",\"Confirm\",\"nothing\"]\n"
        "[\"wm\"]\n");
    ASSERT_EQ(run.nStatus, 0) << run.strError;
    // Two wm and three collect commands print; the commands that change something are silent.
    ASSERT_EQ(run.listLines.size(), 5u);
    // "plant-age" matches only after the first character of a key: untouched.
    Json wm = Json::parse(run.listLines[0])["wm"];
    // Gathered by key, so that the test does not depend on the order of slots in working memory.
    std::map<std::string, Json> slots;
    for (const auto& slot : wm) slots[slot[0]] = slot[1];
    EXPECT_EQ(slots["leaf-symptom"], Json::array({"spots"}));
    EXPECT_EQ(slots["plant-age"], Json::array({"3"}));
    EXPECT_EQ(run.listLines[1], R"({"askable":[]})");  // the slot holds "spots"
    // After new the symptom slot is gone, so rule c1, which concludes the requested value, now
    // offers leaf.symptom with the value it compares against.
    EXPECT_EQ(run.listLines[2], R"({"askable":[["leaf",[["symptom",["spots"]]]]]})");
    // No rule in Confirm concludes "nothing", so after clearaskable there is nothing to list.
    EXPECT_EQ(run.listLines[3], R"({"askable":[]})");
    EXPECT_EQ(run.listLines[4], R"({"wm":[]})");
}

// 25/12 is a week after today and is refused with the range message; a cancel has no rejected
// field. Neither leaves a value, so the next inference asks again. Once 1/12 is stored, the fourth
// inference prompts no more: four inferences, three prompts.
TEST_F(ConsultTest, DatePromptRefusalsAndCancels) {
    CRun run = Consult(
        "[\"answer\",\"25/12/2026\"]\n"
        "[\"infer\",\"sowing\"]\n"
        "[\"cancel\"]\n"
        "[\"infer\",\"sowing\"]\n"
        "[\"answer\",\"1/12/2026\"]\n"
        "[\"infer\",\"sowing\"]\n"
        "[\"infer\",\"sowing\"]\n"
        "[\"get\",\"plant\",\"sowing\"]\n");
    ASSERT_EQ(run.nStatus, 0) << run.strError;
    const std::vector<std::string> expected = {
        R"({"prompt":"date","concept":"plant","property":"sowing","text":"Sown?","answer":"","rejected":"ادخل التاريخ الصحيح من فضلك"})",
        R"({"prompt":"date","concept":"plant","property":"sowing","text":"Sown?","answer":""})",
        R"({"prompt":"date","concept":"plant","property":"sowing","text":"Sown?","answer":"#1/12/2026#"})",
        R"({"get":["#1/12/2026#"]})",
    };
    EXPECT_EQ(run.listLines, expected);
}

TEST_F(ConsultTest, ListPromptIgnoresValuesItDoesNotOffer) {
    CRun run = Consult("[\"answer\",\"purple\"]\n[\"infer\",\"pridect\"]\n");
    ASSERT_EQ(run.nStatus, 0) << run.strError;
    // Guards the index below and leaves open whether more prompts follow the one for stage.
    ASSERT_GE(run.listLines.size(), 1u);
    EXPECT_EQ(Json::parse(run.listLines[0])["answer"], "");
}

// The wm before the bad line must print and the one after it must not, hence exactly one line of
// output. The bad lines cover an unknown command, text that is not JSON, arguments of the wrong
// type, an object, an empty array and a missing argument.
TEST_F(ConsultTest, BadLinesStopWithStatus3) {
    const char* bad[] = {"[\"bogus\"]", "not json", "[\"get\",1,2]",
                         "{\"get\":1}", "[]",       "[\"get\",\"a\"]"};
    for (const char* line : bad) {
        CRun run = Consult(std::string("[\"wm\"]\n") + line + "\n[\"wm\"]\n");
        EXPECT_EQ(run.nStatus, 3) << line;
        EXPECT_NE(run.strError.find("line 2"), std::string::npos) << run.strError;
        EXPECT_EQ(run.listLines.size(), 1u) << line;
    }
}

// Standard input holds a line that would end the run with status 3, so status 0 shows that
// --script is read in its place. A script file that does not exist gives 64, as bad usage does.
TEST_F(ConsultTest, ScriptFromAFile) {
    std::string script = m_dir.Write("other.jsonl", {'[', '"', 'w', 'm', '"', ']', '\n'}).string();
    CRun run = Consult("[\"bogus\"]\n", "--script '" + script + "'");
    EXPECT_EQ(run.nStatus, 0) << run.strError;
    EXPECT_EQ(run.listLines, std::vector<std::string>{R"({"wm":[]})"});
    EXPECT_EQ(Consult("", "--script '" + (m_dir.Path() / "nosuch").string() + "'").nStatus, 64);
}

TEST_F(ConsultTest, OpenFailureAndUsage) {
    CRun missing = Consult("", "", (m_dir.Path() / "nosuch.KB").string());
    EXPECT_EQ(missing.nStatus, 2);
    EXPECT_NE(missing.strError.find("was not found."), std::string::npos) << missing.strError;
    // This file exists, so the open fails on its content: the status is the same 2, but the
    // message differs.
    std::string damaged = m_dir.Write("bad.KB", {1, 0, 0, 0, 2, 0, 0, 0}).string();
    CRun bad = Consult("", "", damaged);
    EXPECT_EQ(bad.nStatus, 2);
    EXPECT_NE(bad.strError.find("Unexpected file format."), std::string::npos) << bad.strError;
    // A day that is not in the calendar is refused as bad usage, not rolled over into March.
    EXPECT_EQ(Consult("", "--today 31/2/2026").nStatus, 64);
}

}  // namespace

namespace {

// A script naming what the knowledge base lacks passes with a warning, and fails strict.
TEST_F(ConsultTest, TyposWarnAndFailStrict) {
    // Each row pairs a script line with the end of its message; the loop puts the line number and
    // "warning" or "error" before it. In "-nosuch" the empty concept name stands before the dash
    // of the slot key.
    const char* const kTypos[][2] = {
        {R"(["get","nosuch","prop"])", "no concept \"nosuch\""},
        {R"(["assign","plant","nosuch","x"])", "concept \"plant\" has no property \"nosuch\""},
        {R"(["remove","leaf","symptoms"])", "concept \"leaf\" has no property \"symptoms\""},
        {R"(["infer","NoSuchInference"])", "no inference \"NoSuchInference\""},
        {R"(["collect","Confirmm","x"])", "no cluster \"Confirmm\""},
        {R"(["removematching","","nosuch"])", "no slot of the knowledge base matches \"-nosuch\""},
        {R"(["assign","leaf","symptom","😀"])",
         "\"😀\" holds a character that Windows-1256 cannot store"},
        {R"(["answer","日本"])", "\"日本\" holds a character that Windows-1256 cannot store"},
    };
    for (const auto& typo : kTypos) {
        const std::string strScript = std::string(typo[0]) + "\n[\"wm\"]\n";
        CRun lenient = Consult(strScript);
        EXPECT_EQ(lenient.nStatus, 0) << typo[0];
        EXPECT_NE(lenient.strError.find("line 1: warning: " + std::string(typo[1])),
                  std::string::npos)
            << lenient.strError;
        CRun strict = Consult(strScript, "--today 18/12/2026 --strict");
        EXPECT_EQ(strict.nStatus, 1) << typo[0];
        EXPECT_NE(strict.strError.find("line 1: error: " + std::string(typo[1])), std::string::npos)
            << strict.strError;
        // Strict stops at the first line, so the wm on the second prints nothing.
        EXPECT_TRUE(strict.listLines.empty()) << typo[0];
    }
    // Strict must not object to correct names: running out of queued answers, or collecting a
    // value that no rule concludes, is not a typo, and standard error stays empty.
    CRun clean = Consult(
        "[\"removematching\",\"\",\"suspected\"]\n[\"infer\",\"pridect\"]\n"
        "[\"collect\",\"Confirm\",\"x\"]\n",
        "--today 18/12/2026 --strict");
    EXPECT_EQ(clean.nStatus, 0) << clean.strError;
    EXPECT_EQ(clean.strError, "");
}

}  // namespace
