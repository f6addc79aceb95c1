#pragma once

#include <string>
#include <vector>

#include "KbSource.h"

// One thing the knowledge engineer should look at. An error is something the
// engine would silently read otherwise than the author meant; a warning is
// something a grower would miss (a question at the wrong time, a screen left
// empty) or that the screens cannot find.
struct CLintFinding {
    enum class Level { Error, Warning };
    Level m_level = Level::Error;
    int m_nLine = 0;         // source line, 0 for an archive
    std::string m_strWhere;  // what the finding is about, e.g. cluster "pridect" rule "r1"
    std::string m_strMessage;
    int m_nColumn = 0;  // in characters, 0 when the finding has no column

    // "file:line:column: error: where: message" (no line for an archive)
    std::string Format(const std::string& strFile) const;
};

struct CLintOptions {
    std::string m_strImageDir;  // when set, every picture file must exist there
};

std::vector<CLintFinding> LintKb(const CKbSource& source, const CLintOptions& options = {});
