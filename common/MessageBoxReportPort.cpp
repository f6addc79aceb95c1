#include "common/MessageBoxReportPort.h"

#include "platform/Backend.h"

void CMessageBoxReportPort::ReportFailure(const std::string& strMessage) {
    // Documents report in UTF-8: the message names a file-system path, which may
    // hold letters Windows-1256 lacks, so it goes to the box as it is.
    ShowMessageBox(CMessageText::FromUtf8(strMessage), MB_OK | MB_ICONEXCLAMATION);
}
