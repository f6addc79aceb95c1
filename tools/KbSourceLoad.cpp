/*
 * Turns a path into a filled source model, and in the build functions also into a document. The
 * Load functions choose by extension between parsing YAML text and opening an archive, whose
 * document is then converted to the model. The ReadBuild functions take the path as YAML whatever
 * its extension and run read, parse and build in turn, each only if the one before succeeded.
 */
#include "KbSourceLoad.h"

#include "KbSourceArchive.h"
#include "KbWmCheck.h"
#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"

// The comparison is case-sensitive and looks only at the end of the path: "kb.yaml" matches, while
// "kb.YAML" does not and is opened as an archive.
bool IsSourcePath(const std::string& strPath) {
    for (const char* pszExtension : {".yaml", ".yml"}) {
        const std::string strExtension = pszExtension;
        if (strPath.size() >= strExtension.size() &&
            strPath.compare(strPath.size() - strExtension.size(), strExtension.size(),
                            strExtension) == 0)
            return true;
    }
    return false;
}

bool LoadKbSource(const std::string& strPath, CKbSource& source,
                  std::vector<CSourceError>& listErrors) {
    if (IsSourcePath(strPath)) {
        std::string strText;
        return ReadSourceFile(strPath, strText, listErrors) &&
               ReadKbSource(strText, strPath, source, listErrors);
    }
    CZenkorDoc doc;
    if (!doc.OnOpenDocument(strPath)) {
        listErrors.push_back({strPath, 0, doc.GetOpenMessage()});
        return false;
    }
    return ReadKbDocument(doc, strPath, source, listErrors);
}

bool LoadWmSource(const std::string& strPath, CWmSource& source,
                  std::vector<CSourceError>& listErrors) {
    if (IsSourcePath(strPath)) {
        std::string strText;
        return ReadSourceFile(strPath, strText, listErrors) &&
               ReadWmSource(strText, strPath, source, listErrors);
    }
    CDoc2 doc;
    if (!doc.OnOpenDocument(strPath)) {
        listErrors.push_back({strPath, 0, doc.GetOpenMessage()});
        return false;
    }
    return ReadWmDocument(doc, strPath, source, listErrors);
}

CSourceRead ReadBuildKbSource(const std::string& strPath, CKbSource& source, CZenkorDoc& doc,
                              std::vector<CSourceError>& listErrors) {
    CSourceRead read;
    std::string strText;
    read.bOpened = ReadSourceFile(strPath, strText, listErrors);
    read.bRead = read.bOpened && ReadKbSource(strText, strPath, source, listErrors);
    read.bBuilt = read.bRead && BuildKbDocument(source, doc, listErrors);
    return read;
}

CSourceRead ReadBuildWmSource(const std::string& strPath, CWmSource& source, CDoc2& doc,
                              std::vector<CSourceError>& listErrors, const CKbSource* pKb) {
    CSourceRead read;
    std::string strText;
    read.bOpened = ReadSourceFile(strPath, strText, listErrors);
    read.bRead = read.bOpened && ReadWmSource(strText, strPath, source, listErrors);
    if (!read.bRead)
        return read;
    // BuildWmDocument runs even after CheckWmAgainstKb has added faults, so one run reports both
    // kinds; the count taken here is what lets those faults turn bBuilt false.
    const std::size_t nErrorsBefore = listErrors.size();
    if (pKb)
        CheckWmAgainstKb(source, *pKb, listErrors);
    read.bBuilt = BuildWmDocument(source, doc, listErrors) && listErrors.size() == nErrorsBefore;
    return read;
}
