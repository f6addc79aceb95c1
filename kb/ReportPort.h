#pragma once

#include <string>
#include <vector>

// The title that the failure message box carries.
inline constexpr const char* kApplicationTitle = "Talvik of Fulbex";

// Where a document reports the failure of an open. The GUI shows the message in a
// message box (kApplicationTitle, exclamation icon, OK); the tools print it on stderr.
// kb/ itself never shows anything. Messages are UTF-8 (they hold a file path).
class CReportPort {
  public:
    virtual ~CReportPort() = default;
    virtual void ReportFailure(const std::string& strMessage) = 0;
};

// Keeps the messages, for tests and for callers that show them later.
class CCollectingReportPort : public CReportPort {
  public:
    void ReportFailure(const std::string& strMessage) override { m_messages.push_back(strMessage); }
    std::vector<std::string> m_messages;
};
