/*
 * Finds the manual beside the knowledge-base file and shows it in a modal help dialog.
 */
#include "common/ShowHelp.h"

#include "common/HelpDlg.h"
#include "kb/Document.h"

std::string HelpAddress(const CDocument& doc, const std::string& strSuffix) {
    const std::string& strPath = doc.GetPathName();
    const std::size_t nSlash = strPath.rfind('/');
    // For example, "/data/kb/file" with "/help/x.htm" gives "/data/kb/help/x.htm"; the suffix
    // brings its own slash.
    std::string strFolder = nSlash == std::string::npos ? strPath : strPath.substr(0, nSlash);
    return strFolder + strSuffix;
}

void ShowHelp(const CDocument& doc, const std::string& strSuffix) {
    CHelpDlg dlg;
    dlg.m_strURL = HelpAddress(doc, strSuffix);
    dlg.DoModal();
}
