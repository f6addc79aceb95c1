/*
 * Hands a picture list's loading and storing to its string list, and judges picture names purely
 * as text, without touching the disk.
 */
#include "kb/ImageOb.h"

#include "kb/Archive.h"

const CRuntimeClass CImageOb::classInfo{"CImageOb", 0, &CreateObjectOf<CImageOb>};

void CImageOb::Serialize(CArchive& ar) {
    m_listStrings.Serialize(ar);
}

bool IsImageNameInside(std::string_view strName) {
    if (!strName.empty() && (strName.front() == '/' || strName.front() == '\\'))
        return false;
    std::size_t nStart = 0;
    while (nStart <= strName.size()) {
        std::size_t nEnd = strName.find_first_of("/\\", nStart);
        if (nEnd == std::string_view::npos)
            nEnd = strName.size();
        // Whole parts are compared, so "a/../b" fails at its second part while "a..b" passes.
        if (strName.substr(nStart, nEnd - nStart) == "..")
            return false;
        nStart = nEnd + 1;
    }
    return true;
}
