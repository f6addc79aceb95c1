/*
 * Builds small knowledge bases and working memories for tests, and turns them into bytes, damaged
 * bytes, files or reopened documents. The makers of both builders follow one path: the document
 * makes the object, its fields are filled in, it is filed under its key in the document or its
 * parent, and a reference comes back for further changes. A property therefore needs its concept
 * first, and a rule its cluster. Stored or hand-written bytes then go to OpenKb or OpenWm, or to
 * disk through CTempDir.
 */
#include "KbFixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kb/Cp1256.h"

namespace Fixture {

std::string Cp1256Of(std::string_view strUtf8) {
    return Cp1256::FromUtf8(strUtf8);
}

CKbBuilder::CKbBuilder() : m_pDoc(std::make_unique<CZenkorDoc>()) {}

// Parents are linked by number and not checked: in FillMidSized, parent number 1 is the number
// given to "disorders". The reference points into the builder's document, so it must not outlive
// the builder.
CConcept& CKbBuilder::Concept(const std::string& strName, const std::string& strCaption,
                              std::uint32_t nParentNumber, std::uint32_t nNumber) {
    CConcept* p = m_pDoc->MakeObject<CConcept>();
    p->m_strName = strName;
    p->m_strCaption = strCaption;
    p->m_nParentNumber = nParentNumber;
    p->m_nNumber = nNumber;
    m_pDoc->m_mapConcepts.SetAt(strName, p);
    return *p;
}

CProperty& CKbBuilder::Property(CConcept& owner, const std::string& strName,
                                const std::string& strType,
                                std::initializer_list<std::string> allowed,
                                std::initializer_list<std::string> sources) {
    CProperty* p = m_pDoc->MakeObject<CProperty>();
    p->m_strName = strName;
    // The type goes through the document's change call, unlike the name, which is assigned
    // directly.
    m_pDoc->ChangeKnowledgeBase([&](CKbChange& change) { change.SetPropertyType(*p, strType); });
    for (const auto& value : allowed) p->m_mapAllowedValues.SetAt(value, "");
    for (const auto& source : sources) p->m_listSources.AddTail(source);
    owner.m_mapProperties.SetAt(strName, p);
    return *p;
}

CCluster& CKbBuilder::Cluster(const std::string& strName) {
    CCluster* p = m_pDoc->MakeObject<CCluster>();
    p->m_strName = strName;
    m_pDoc->m_mapClusters.SetAt(strName, p);
    return *p;
}

CRule& CKbBuilder::Rule(CCluster& cluster, const std::string& strName,
                        const std::string& strCondition, const std::string& strAction,
                        std::uint32_t nNumber) {
    CRule* p = m_pDoc->MakeObject<CRule>();
    p->m_strName = strName;
    // Condition and action are set within one change call.
    m_pDoc->ChangeKnowledgeBase([&](CKbChange& change) {
        change.SetCondition(*p, strCondition);
        change.SetAction(*p, strAction);
    });
    p->m_nNumber = nNumber;
    cluster.m_mapRules.SetAt(strName, p);
    return *p;
}

CInference& CKbBuilder::Inference(const std::string& strName,
                                  std::initializer_list<std::string> clusters) {
    CInference* p = m_pDoc->MakeObject<CInference>();
    p->m_strName = strName;
    for (const auto& cluster : clusters) p->m_listClusters.AddTail(cluster);
    m_pDoc->m_mapInferences.SetAt(strName, p);
    return *p;
}

CImageOb& CKbBuilder::Image(const std::string& strConceptName,
                            std::initializer_list<std::string> files) {
    CImageOb* p = m_pDoc->MakeObject<CImageOb>();
    for (const auto& file : files) p->m_listStrings.AddTail(file);
    // The concept is not looked up, so pictures can be filed for a name that has no concept.
    m_pDoc->m_mapImages.SetAt(strConceptName + "--", p);
    return *p;
}

std::unique_ptr<CZenkorDoc> CKbBuilder::Load() {
    // The builder's own document is left as it is. The check does not stop the test, so the caller
    // gets a document even after a failed open.
    auto pDoc = OpenKb(GetBytes());
    EXPECT_EQ(pDoc->GetOpenFailure(), EOpenFailure::None) << pDoc->GetOpenMessage();
    return pDoc;
}

void FillMidSized(CKbBuilder& kb) {
    CZenkorDoc& doc = kb.Doc();
    // Four different bytes, so a mistake in byte order would show.
    doc.m_nHeader1 = 0x01020304;
    doc.m_nHeader2 = 7;

    CConcept& disorders = kb.Concept("disorders", Cp1256Of("الأمراض"), 0, 1);
    CProperty& suspected = kb.Property(disorders, "suspected", "Multi-Value");
    suspected.m_strCaption = Cp1256Of("المتوقعة");
    CConcept& aphid = kb.Concept("aphid", Cp1256Of("المن"), 1, 2);
    aphid.m_strText1 = "carried one";
    aphid.m_strText2 = "carried two";
    CProperty& leaves =
        kb.Property(aphid, "leaves", "nominal", {Cp1256Of("القرون"), Cp1256Of("با"), "curled"},
                    {"User", "Rule"});
    leaves.m_strCaption = Cp1256Of("الأوراق");
    leaves.m_strPrompt = Cp1256Of("ما حالة الأوراق؟");
    leaves.m_strText1 = "t1";
    leaves.m_strDefault = "curled";
    // Each number field gets a different value, so two fields swapped in storing or loading would
    // show; the last has all 32 bits set.
    leaves.m_nNumber1 = 11;
    leaves.m_nNumber2 = 22;
    leaves.m_nNumber3 = 33;
    leaves.m_nNumber4 = 0xFFFFFFFF;
    // Property already filed "curled" with an empty text; this gives it one, while the other two
    // values stay empty.
    leaves.m_mapAllowedValues.SetAt("curled", "carried text");
    kb.Property(aphid, "age", "integer");
    kb.Concept("rust", Cp1256Of("الصدأ"), 1, 3);

    CCluster& predict = kb.Cluster("predict");
    CRule& r1 = kb.Rule(predict, "b", "@aphid.leaves==\"curled\"",
                        "@disorders.suspected=\"" + Cp1256Of("المن") + "\";", 5);
    // An empty action, and a name that sorts before "b" although its number, 6, comes after 5:
    // order by name and order by number differ.
    kb.Rule(predict, "a", "1==1", "", 6);
    kb.Rule(predict, "r", "@rust.age>3", "@disorders.suspected=\"rust\";", 7);
    predict.m_list1.AddTail(&r1);       // shared with the rule map
    predict.m_list1.AddTail(&predict);  // back to the cluster itself
    predict.m_list1.AddTail(nullptr);
    predict.m_list2.AddTail(&aphid);
    CCluster& confirm = kb.Cluster("confirm");
    confirm.m_list2.AddTail(&predict);

    // Inferences refer to clusters by name, not by pointer; "pridect" is the inference's own key
    // and "predict" the cluster's.
    kb.Inference("pridect", {"predict"});
    kb.Inference("Confirm", {"confirm", "predict"});
    kb.Image("aphid", {"image/aphid1.jpg", "image/aphid2.jpg"});
    // An image object with an empty file list.
    kb.Image("rust", {});
}

CWmBuilder::CWmBuilder() : m_pDoc(std::make_unique<CDoc2>()) {}

CWMemory& CWmBuilder::Memory(const std::string& strName) {
    CWMemory* p = m_pDoc->MakeObject<CWMemory>();
    p->m_strName = strName;
    // Made at once, so a memory without slots has an empty map, not a null one.
    p->m_pSlots = std::make_unique<CMapStringToOb>();
    m_pDoc->m_mapMemories.SetAt(strName, p);
    return *p;
}

CValueList& CWmBuilder::Slot(CWMemory& memory, const std::string& strSlotKey,
                             std::initializer_list<std::string> values) {
    CValueList* pList = m_pDoc->MakeStoredList(std::vector<std::string>(values));
    // A caller may have reset the map through the reference it was given.
    if (memory.m_pSlots == nullptr)
        memory.m_pSlots = std::make_unique<CMapStringToOb>();
    memory.m_pSlots->SetAt(strSlotKey, pList);
    return *pList;
}

// The archive's own writing routines append to m_bytes, so hand-written streams share their
// encoding with stored documents.
CByteWriter& CByteWriter::Byte(std::uint8_t b) {
    CArchive(m_bytes).WriteByte(b);
    return *this;
}
CByteWriter& CByteWriter::Word(std::uint16_t w) {
    CArchive(m_bytes).WriteWord(w);
    return *this;
}
CByteWriter& CByteWriter::Dword(std::uint32_t dw) {
    CArchive(m_bytes).WriteDword(dw);
    return *this;
}
CByteWriter& CByteWriter::Text(const std::string& str) {
    CArchive(m_bytes).WriteText(str);
    return *this;
}
CByteWriter& CByteWriter::Count(std::uint32_t n) {
    CArchive(m_bytes).WriteCount(n);
    return *this;
}
// "CValue" with schema 0 gives the words 0xFFFF, 0 and 6, then six name bytes: 12 bytes in all.
// The length must fit in 16 bits.
CByteWriter& CByteWriter::NewClass(const std::string& strName, std::uint16_t wSchema) {
    Word(0xFFFF).Word(wSchema).Word(static_cast<std::uint16_t>(strName.size()));
    m_bytes.insert(m_bytes.end(), strName.begin(), strName.end());
    return *this;
}
CByteWriter& CByteWriter::Raw(const Bytes& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// A missing file and an empty one give the same result.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ShellQuoted(const std::string& str) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : str) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Bytes Truncated(const Bytes& bytes, std::size_t nLength) {
    // A length past the end gives the whole input: for 10 bytes, 4 keeps the first 4 and 20 keeps
    // all 10.
    return Bytes(bytes.begin(), bytes.begin() + std::min(nLength, bytes.size()));
}

Bytes WithByte(Bytes bytes, std::size_t nOffset, std::uint8_t value) {
    // An offset outside the bytes throws std::out_of_range; the caller's copy is not changed.
    bytes.at(nOffset) = value;
    return bytes;
}

std::unique_ptr<CZenkorDoc> OpenKb(const Bytes& bytes) {
    auto pDoc = std::make_unique<CZenkorDoc>();
    // The outcome is not checked here, so tests of damaged bytes can examine the failure
    // themselves.
    pDoc->OpenFromBytes(bytes, "test.KB");
    return pDoc;
}

std::unique_ptr<CDoc2> OpenWm(const Bytes& bytes) {
    auto pDoc = std::make_unique<CDoc2>();
    pDoc->OpenFromBytes(bytes, pDoc->m_strFileName);
    return pDoc;
}

CTempDir::CTempDir() {
    std::string strTemplate =
        (std::filesystem::temp_directory_path() / "fulbex-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and strTemplate then holds
    // the real path.
    if (::mkdtemp(strTemplate.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory");
    m_path = strTemplate;
}

CTempDir::~CTempDir() {
    std::error_code error;
    // The error_code form reports a failed removal without throwing, which in a destructor would
    // end the test program.
    std::filesystem::remove_all(m_path, error);
}

std::filesystem::path CTempDir::Write(const std::string& strName, const Bytes& bytes) const {
    std::filesystem::path path = m_path / strName;
    // An existing file is replaced. If the open fails, the stream stays failed and the check below
    // throws; a subfolder in strName must already exist.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

}  // namespace Fixture
