// Memory through one long session on the sample knowledge base: the grower
// double-clicks a symptom and removes it again, over and over, in one
// consultation. What working memory no longer holds must be reused within the
// consultation, so that the session's memory stays at the level it reached
// after its first commands however long it runs.
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "KbFixture.h"
#include "ProcessMemory.h"
#include "engine/Clock.h"
#include "session/JsonSession.h"

namespace {

using Fixture::kSanitized;
using Fixture::ResidentBytes;

// The script, made as it is read: the diagnosis screen opened with its sowing
// date, then one symptom double-clicked and removed again until nCommands
// commands are given.
class CScript : public std::streambuf {
  public:
    explicit CScript(int nCommands) : m_nLeft(nCommands) {}

  private:
    int_type underflow() override {
        if (m_nLeft == 0)
            return traits_type::eof();
        static const char* const kStart[] = {R"(["click", 1117])",
                                             R"(["type", 1161, "20/10/2026"])", R"(["enter"])"};
        static const char* const kCycle[] = {R"(["select", 1084, "الأوراق"])",
                                             R"(["select", 1086, "البقع على الأوراق"])",
                                             R"(["dblclk", 1087, "بثرات صغيرة بنية محمرة"])",
                                             R"(["row", 1106, 1])", R"(["click", 1101])"};
        m_strLine = m_nGiven < 3 ? kStart[m_nGiven] : kCycle[(m_nGiven - 3) % 5];
        m_strLine += '\n';
        ++m_nGiven;
        --m_nLeft;
        setg(m_strLine.data(), m_strLine.data(), m_strLine.data() + m_strLine.size());
        return traits_type::to_int_type(m_strLine[0]);
    }

    int m_nLeft;
    int m_nGiven = 0;
    std::string m_strLine;
};

// Drops the state lines, calling `onLine` with the count of each one ended.
class CStateLines : public std::streambuf {
  public:
    explicit CStateLines(std::function<void(int)> onLine) : m_onLine(std::move(onLine)) {}
    int m_nLines = 0;
    bool m_bError = false;  // an error event was written

  private:
    int_type overflow(int_type ch) override {
        if (ch == '\n')
            m_onLine(++m_nLines);
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* p, std::streamsize n) override {
        const std::string_view text(p, static_cast<std::size_t>(n));
        if (text.find("\"error\"") != std::string_view::npos)
            m_bError = true;
        for (char ch : text)
            if (ch == '\n')
                m_onLine(++m_nLines);
        return n;
    }

    std::function<void(int)> m_onLine;
};

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    std::FILE* pFile = std::fopen(path.c_str(), "rb");
    if (pFile == nullptr)
        return {};
    const std::size_t nRead = std::fread(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
    bytes.resize(nRead);
    return bytes;
}

TEST(SessionMemoryTest, StaysFlatThroughALongConsultation) {
    const int nCommands = kSanitized ? 5000 : 100000;
    Fixture::CTempDir dir;
    const std::filesystem::path run(FULBEX_RUN_DIR);
    dir.Write("Fulbex.KB", ReadFile(run / "Fulbex.KB"));
    dir.Write("Fulbex_WM.KB", ReadFile(run / "Fulbex_WM.KB"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());

    std::size_t nResident = 0;
    CScript script(nCommands);
    std::istream in(&script);
    CStateLines lines([&](int nLine) {
        if (nLine == 1000)
            nResident = ResidentBytes();
    });
    std::ostream out(&lines);
    std::ostream err(nullptr);
    CFixedClock clock(CDateTime{2026, 11, 1, 12, 0, 0});
    CJsonSession session(in, out, err);
    const int nStatus = session.Run(&clock);
    const std::size_t nEnd = ResidentBytes();
    std::filesystem::current_path(previous);

    EXPECT_EQ(nStatus, CJsonSession::kExitOk);
    EXPECT_FALSE(lines.m_bError);
    EXPECT_GT(lines.m_nLines, nCommands);  // a state line before every command
    if (!kSanitized && nResident > 0) {
        EXPECT_LE(nEnd, nResident + nResident / 5)
            << "resident memory after 1,000 commands: " << nResident;
    }
}

}  // namespace
