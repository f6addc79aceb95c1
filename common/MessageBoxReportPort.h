#pragma once

#include "kb/ReportPort.h"

// Shows a document's open failure in a message box captioned with the
// application title (exclamation icon, OK).
class CMessageBoxReportPort : public CReportPort {
  public:
    void ReportFailure(const std::string& strMessage) override;
};
