#include "KbSourceLoad.h"

#include "KbSourceArchive.h"
#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"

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
