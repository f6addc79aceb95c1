#include "common/MessageBoxReportPort.h"

#include "kb/Cp1256.h"
#include "platform/Backend.h"

void CMessageBoxReportPort::ReportFailure(const std::string& strMessage) {
    // Documents report in UTF-8 (the message holds a file path); message boxes take
    // Windows-1256 like every other text of the screens.
    ShowMessageBox(Cp1256::FromUtf8(strMessage), MB_OK | MB_ICONEXCLAMATION);
}
