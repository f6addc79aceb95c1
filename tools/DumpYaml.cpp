// The source form of a knowledge base or working-memory file, for `dump --yaml`.
#include <cstdio>

#include "KbSourceLoad.h"
#include "KbSourceWriter.h"

// Fills strText and returns 0, or prints the errors to stderr and returns 2.
int DumpAsYaml(const std::string& strPath, bool bWm, std::string& strText) {
    std::vector<CSourceError> listErrors;
    strText.clear();
    if (bWm) {
        CWmSource source;
        if (LoadWmSource(strPath, source, listErrors))
            strText = WriteWmSource(source);
    } else {
        CKbSource source;
        if (LoadKbSource(strPath, source, listErrors))
            strText = WriteKbSource(source);
    }
    // The error list decides, not the loader's result: errors listed beside a successful load also
    // give 2, and RunDump then does not emit strText.
    if (!listErrors.empty()) {
        for (const CSourceError& error : listErrors)
            std::fprintf(stderr, "%s\n", error.Format().c_str());
        return 2;
    }
    return 0;
}
