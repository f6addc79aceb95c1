#include "common/ShowHelp.h"

#include "kb/Cp1256.h"
#include "kb/Document.h"
#include "common/HelpDlg.h"

std::string HelpAddress(const CDocument& doc, const std::string& strSuffix) {
    const std::string& strPath = doc.GetPathName();
    const std::size_t nSlash = strPath.rfind('/');
    std::string strFolder = nSlash == std::string::npos ? strPath : strPath.substr(0, nSlash);
    return strFolder + strSuffix;
}

void ShowHelp(const CDocument& doc, const std::string& strSuffix) {
    CHelpDlg dlg;
    // The dialogs speak Windows-1256; the path comes from the file system in UTF-8.
    dlg.m_strURL = Cp1256::FromUtf8(HelpAddress(doc, strSuffix));
    dlg.DoModal();
}
