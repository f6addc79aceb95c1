#pragma once

#include <string>

#include "platform/Control.h"

// The browser: shows a local HTML page given as a file-system path with an
// optional "#anchor" ("/home/u/kb/help/user_manual.htm#D1"). The address is
// the file system's bytes (UTF-8) and is kept as given; it never passes
// through Windows-1256, so "/home/björn/كتب/help/user_manual.htm" stays that
// path. The optional arguments exist for the callers that pass them; only the
// address counts.
class CWebBrowser2 : public CControl {
  public:
    using CControl::CControl;

    void Navigate(const std::string& strURL, const void* pFlags = nullptr,
                  const void* pTargetFrameName = nullptr, const void* pPostData = nullptr,
                  const void* pHeaders = nullptr);

    // Shows strHtml (UTF-8) as the page at strURL, without reading the file: a page the
    // program has just written is shown as it made it, whatever another program writes
    // to the same file meanwhile. Counts as a navigation to strURL.
    void NavigateToContent(const std::string& strURL, const std::string& strHtml);

    // The last address navigated to (UTF-8), empty before any.
    const std::string& GetLocationURL() const { return m_strURL; }
    // The page given with the last navigation, when it was given from memory.
    bool HasContent() const { return m_bHasContent; }
    const std::string& GetContent() const { return m_strContent; }
    int GetNavigateCount() const { return m_nNavigations; }

    // The address split at its last '#': the file path and the anchor.
    static void SplitAddress(const std::string& strURL, std::string& strPath,
                             std::string& strAnchor);

    void Reset() override;

  private:
    std::string m_strURL;
    std::string m_strContent;
    bool m_bHasContent = false;
    int m_nNavigations = 0;
};
