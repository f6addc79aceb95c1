/*
 * Chains parsing, document building and storing for either kind of source, and hands out bytes
 * only when no step added an error.
 */
#include "KbSourceBuild.h"

#include "KbSourceArchive.h"
#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"

bool BuildArchiveBytes(const std::string& strText, const std::string& strFile, bool bWm,
                       std::vector<std::uint8_t>& bytes, std::vector<CSourceError>& listErrors) {
    bytes.clear();
    // The caller's list may already hold errors, so success is judged by growth: with 2 entries on
    // entry, the size must still be 2 at the end.
    const std::size_t nBefore = listErrors.size();
    if (bWm) {
        CWmSource source;
        CDoc2 doc;
        if (ReadWmSource(strText, strFile, source, listErrors) && listErrors.size() == nBefore &&
            BuildWmDocument(source, doc, listErrors) && listErrors.size() == nBefore)
            bytes = doc.StoreToBytes();
    } else {
        CKbSource source;
        CZenkorDoc doc;
        if (ReadKbSource(strText, strFile, source, listErrors) && listErrors.size() == nBefore &&
            BuildKbDocument(source, doc, listErrors) && listErrors.size() == nBefore)
            bytes = doc.StoreToBytes();
    }
    if (listErrors.size() != nBefore)
        bytes.clear();
    return listErrors.size() == nBefore;
}
