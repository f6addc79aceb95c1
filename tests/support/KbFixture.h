#pragma once

// Test fixtures: describe a small knowledge base (or working-memory file) in C++ and get
// the bytes the real storing archive writes for it; write raw or damaged streams byte by
// byte; load bytes back through the documents' own open sequence.
//
// Texts given to the builders are stored as they are: Windows-1256 bytes. Write Arabic
// as Cp1256Of("القرون").
//
//   CKbBuilder kb;
//   CConcept& pest = kb.Concept("aphid", Cp1256Of("المن"));
//   kb.Property(pest, "seen", "nominal", {"yes", "no"}, {"User"});
//   CCluster& cluster = kb.Cluster("diagnose");
//   kb.Rule(cluster, "r1", "@aphid.seen==\"yes\"", "@disorders.suspected=\"aphid\";");
//   kb.Inference("pridect", {"diagnose"});
//   std::unique_ptr<CZenkorDoc> doc = kb.Load();   // stored, then opened from the bytes

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kb/Archive.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Doc2.h"
#include "kb/ImageOb.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WMemory.h"
#include "kb/ZenkorDoc.h"

namespace Fixture {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 source text -> the stored Windows-1256 bytes.
std::string Cp1256Of(std::string_view strUtf8);

// Builds a knowledge base in a CZenkorDoc that owns every object made here; each maker
// also files the object under its key in the right map.
class CKbBuilder {
  public:
    CKbBuilder();

    CConcept& Concept(const std::string& strName, const std::string& strCaption = "",
                      std::uint32_t nParentNumber = 0, std::uint32_t nNumber = 0);
    // Allowed values map to empty texts.
    CProperty& Property(CConcept& owner, const std::string& strName,
                        const std::string& strType = "nominal",
                        std::initializer_list<std::string> allowed = {},
                        std::initializer_list<std::string> sources = {});
    CCluster& Cluster(const std::string& strName);
    CRule& Rule(CCluster& cluster, const std::string& strName, const std::string& strCondition,
                const std::string& strAction, std::uint32_t nNumber = 0);
    CInference& Inference(const std::string& strName, std::initializer_list<std::string> clusters);
    // Filed under strConceptName + "--".
    CImageOb& Image(const std::string& strConceptName, std::initializer_list<std::string> files);
    // Any other object, owned by the document, filed nowhere.
    template <class T>
    T* Make() {
        return m_pDoc->MakeObject<T>();
    }

    // The document being built (its maps may be changed directly).
    CZenkorDoc& Doc() { return *m_pDoc; }
    // The stored form.
    Bytes GetBytes() { return m_pDoc->StoreToBytes(); }
    // A new document opened from the stored form; a failed open fails the test.
    std::unique_ptr<CZenkorDoc> Load();

  private:
    std::unique_ptr<CZenkorDoc> m_pDoc;
};

// A mid-sized knowledge base that uses every stored form a sound writer produces: Arabic
// captions and keys, all property fields, allowed values, sources, shared objects, a
// cluster whose object list refers back to the cluster itself, inferences and images.
// Three concepts (the "disorders" tree root and two pests), two clusters, three rules.
void FillMidSized(CKbBuilder& kb);

// Builds a working-memory file.
class CWmBuilder {
  public:
    CWmBuilder();
    CWMemory& Memory(const std::string& strName);
    // Sets the slot to a new value list with these values.
    CValueList& Slot(CWMemory& memory, const std::string& strSlotKey,
                     std::initializer_list<std::string> values);
    CDoc2& Doc() { return *m_pDoc; }
    Bytes GetBytes() { return m_pDoc->StoreToBytes(); }

  private:
    std::unique_ptr<CDoc2> m_pDoc;
};

// Raw streams, for the cases no sound writer produces. Every method appends and returns
// the writer, so a stream reads as one expression:
//   Bytes b = CByteWriter().Count(1).Text("k").NewClass("CValue").Text("v").GetBytes();
class CByteWriter {
  public:
    CByteWriter& Byte(std::uint8_t b);
    CByteWriter& Word(std::uint16_t w);
    CByteWriter& Dword(std::uint32_t dw);
    CByteWriter& Text(const std::string& str);  // the stored prefix rules
    CByteWriter& Count(std::uint32_t n);        // a word, or 0xFFFF and a dword
    // Tag 0xFFFF and the class record (schema word, name length word, name).
    CByteWriter& NewClass(const std::string& strName, std::uint16_t wSchema = 0);
    CByteWriter& Raw(const Bytes& bytes);
    Bytes GetBytes() const { return m_bytes; }
    std::size_t GetSize() const { return m_bytes.size(); }

  private:
    Bytes m_bytes;
};

// Damage.
Bytes Truncated(const Bytes& bytes, std::size_t nLength);
Bytes WithByte(Bytes bytes, std::size_t nOffset, std::uint8_t value);

// Opens the bytes in a new document through its open sequence (%1 = "test.KB"). The
// result tells success by GetOpenFailure() == EOpenFailure::None and keeps the message.
std::unique_ptr<CZenkorDoc> OpenKb(const Bytes& bytes);
std::unique_ptr<CDoc2> OpenWm(const Bytes& bytes);

// A fresh directory under the system's temporary directory, removed with everything in
// it when the object goes.
// The whole file as it is on disk; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The text as one word for /bin/sh, in single quotes.
std::string ShellQuoted(const std::string& str);

class CTempDir {
  public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes the file under the directory and returns its full path.
    std::filesystem::path Write(const std::string& strName, const Bytes& bytes) const;

  private:
    std::filesystem::path m_path;
};

}  // namespace Fixture
