/*
 * Holds the address and page the browser control stands for and announces each change through
 * Changed; nothing is read or drawn here. Both ways of navigating replace address and content
 * together, so a page given from memory never outlives its address.
 */
#include "platform/WebBrowser2.h"

void CWebBrowser2::Navigate(const std::string& strURL, const void*, const void*, const void*,
                            const void*) {
    m_strURL = strURL;
    m_strContent.clear();
    m_bHasContent = false;
    ++m_nNavigations;
    Changed(EModelChange::Content);
}

void CWebBrowser2::NavigateToContent(const std::string& strURL, const std::string& strHtml) {
    m_strURL = strURL;
    m_strContent = strHtml;
    m_bHasContent = true;
    ++m_nNavigations;
    Changed(EModelChange::Content);
}

void CWebBrowser2::SplitAddress(const std::string& strURL, std::string& strPath,
                                std::string& strAnchor) {
    // An anchor never holds a directory separator, so a '#' in a folder name
    // stays part of the path.
    std::size_t hash = strURL.rfind('#');
    // "/a#b/c.htm" has a '/' after its last '#', so it is all path; "/a#b/c.htm#D1" splits before
    // "D1".
    if (hash == std::string::npos || strURL.find('/', hash) != std::string::npos) {
        strPath = strURL;
        strAnchor.clear();
        return;
    }
    strPath = strURL.substr(0, hash);
    strAnchor = strURL.substr(hash + 1);
}

void CWebBrowser2::Reset() {
    CControl::Reset();
    m_strURL.clear();
    m_strContent.clear();
    m_bHasContent = false;
    m_nNavigations = 0;
    Changed(EModelChange::Content);
}
