// Builds the archive of a YAML source from arbitrary text, as `fulbex-kb build` does, both
// as a knowledge base and as a working-memory file.
//
// Beyond "no crash, no hang, no unchecked allocation" it checks what the build promises: a
// source is either built whole, and its archive opens in the program's own document, or it
// is refused with every fault named by file and line, and no byte of an archive is left.
#include <cstdint>
#include <string>
#include <vector>

#include "KbSourceBuild.h"
#include "fuzz/FuzzCheck.h"
#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"

namespace {

const char* const kFile = "fuzz.yaml";

template <class TDoc>
void Check(const std::string& strText, bool bWm) {
    std::vector<std::uint8_t> bytes;
    std::vector<CSourceError> listErrors;
    if (BuildArchiveBytes(strText, kFile, bWm, bytes, listErrors)) {
        FUZZ_CHECK(listErrors.empty());
        TDoc doc;
        FUZZ_CHECK(doc.OpenFromBytes(bytes, "fuzz.KB"));
        return;
    }
    FUZZ_CHECK(bytes.empty());
    FUZZ_CHECK(!listErrors.empty());
    for (const CSourceError& error : listErrors) {
        FUZZ_CHECK(error.m_strFile == kFile);
        FUZZ_CHECK(error.m_nLine >= 1);
        FUZZ_CHECK(!error.m_strMessage.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    Check<CZenkorDoc>(strText, false);
    Check<CDoc2>(strText, true);
    return 0;
}
