#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "kb/Object.h"

// Why reading an archive stopped. Every kind is a damaged or foreign file.
enum class EArchiveFailure {
    EndOfData,  // the bytes end inside a value, a text or a collection
    BadClass,   // unknown class, class name of 64 bytes or more, or a wrong class in a typed place
    BadSchema,  // a known class stored with another schema number
    BadIndex,   // a reference to nothing, to a class where an object belongs, or the reverse
    TooDeep,    // objects nested inside objects beyond CArchive::kMaxDepth
};

const char* ArchiveFailureName(EArchiveFailure kind);

// Thrown by a loading archive at the first failure; caught by the document that reads
// (CDocument), which turns it into the user's message. Nothing else catches it.
class CArchiveException : public std::exception {
  public:
    explicit CArchiveException(EArchiveFailure kind) : m_kind(kind) {}
    EArchiveFailure GetKind() const { return m_kind; }
    const char* what() const noexcept override { return ArchiveFailureName(m_kind); }

  private:
    EArchiveFailure m_kind;
};

// The object archive, loading or storing.
//
// Loading works over bytes that are already in memory (the whole file), through a cursor
// that checks every read against the end. Every object made while loading goes into the
// pool given to the constructor, which owns it from then on; so on a failure the caller
// only has to drop that pool. Counts are checked against the bytes that remain before
// anything is reserved for them.
//
// Storing appends to a byte vector and numbers classes and objects in the order they are
// first written, with the same single counter that loading uses.
//
// The symmetric helpers (Byte, Word, Dword, Text) read into or write from their argument,
// so that each Serialize lists its fields once, in stored order.
class CArchive {
  public:
    // Deeper nesting of objects inside objects fails with TooDeep, long before the stack
    // could overflow.
    static constexpr int kMaxDepth = 100;
    // No load-table entry ever receives this index or a greater one.
    static constexpr std::uint32_t kMaxIndex = 0x3FFFFFFE;

    // Loading mode over `bytes`; the objects it makes go into `pool`.
    CArchive(std::span<const std::uint8_t> bytes, CObjectPool& pool);
    // Storing mode, appending to `sink`.
    explicit CArchive(std::vector<std::uint8_t>& sink);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_pSink == nullptr; }
    bool IsStoring() const { return m_pSink != nullptr; }

    // Loading primitives.
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    void ReadText(std::string& str);
    std::string ReadText() {
        std::string str;
        ReadText(str);
        return str;
    }
    // A text without a copy: a view of the loaded bytes for an 8-bit text, or of `strScratch`
    // holding the converted form of a 16-bit text. Valid while the archive's bytes (and
    // the scratch) live.
    std::string_view ReadTextView(std::string& strScratch) {
        // The common case, a short 8-bit text, without the general path.
        if (m_pCur < m_pEnd && *m_pCur < 0xFF &&
            static_cast<std::size_t>(m_pEnd - m_pCur) > *m_pCur) {
            std::string_view view(reinterpret_cast<const char*>(m_pCur + 1), *m_pCur);
            m_pCur += 1 + *m_pCur;
            return view;
        }
        return ReadTextViewSlow(strScratch);
    }
    // The bytes of the up to `nTexts` texts ahead of the cursor, as far as they are texts
    // of the one-byte prefix form (the rest is not looked at); nothing is read. For
    // reserving room that the texts then take exactly.
    std::size_t PeekShortTextBytes(std::size_t nTexts) const;
    // Reads a collection's element count and fails with EndOfData at once when the bytes
    // that remain cannot hold that many elements of at least `nMinElementBytes` each.
    std::uint32_t ReadCount(std::size_t nMinElementBytes);
    // The object a reference stands for, or null.
    CObject* ReadObject();
    // As ReadObject, for a typed place: anything but a non-null object of exactly that
    // class fails with BadClass.
    CObject* ReadObjectOf(const CRuntimeClass* pClass);
    template <class T>
    T* ReadObjectOf() {
        return static_cast<T*>(ReadObjectOf(&T::classInfo));
    }

    // Storing primitives.
    void WriteByte(std::uint8_t b);
    void WriteWord(std::uint16_t w);
    void WriteDword(std::uint32_t dw);
    void WriteText(const std::string& str);
    void WriteCount(std::uint32_t nCount);
    void WriteObject(const CObject* pObject);

    // Either direction.
    void Byte(std::uint8_t& b) { IsLoading() ? void(b = ReadByte()) : WriteByte(b); }
    void Word(std::uint16_t& w) { IsLoading() ? void(w = ReadWord()) : WriteWord(w); }
    void Dword(std::uint32_t& dw) { IsLoading() ? void(dw = ReadDword()) : WriteDword(dw); }
    void Text(std::string& str) { IsLoading() ? ReadText(str) : WriteText(str); }

    // Loading: bytes not read yet. Load table: classes and objects read so far, entry 0
    // (null) included.
    std::size_t GetRemaining() const { return static_cast<std::size_t>(m_pEnd - m_pCur); }
    std::size_t GetLoadTableSize() const { return m_loadTable.size(); }

  private:
    struct CLoadEntry {
        CObject* pObject;             // null for a class entry and for entry 0
        const CRuntimeClass* pClass;  // set for a class entry only
    };

    [[noreturn]] static void Fail(EArchiveFailure kind);
    void Need(std::size_t nBytes) const {
        if (static_cast<std::size_t>(m_pEnd - m_pCur) < nBytes)
            Fail(EArchiveFailure::EndOfData);
    }
    std::size_t ReadTextLength(bool bAllowWide, bool& bWide);
    std::string_view ReadTextViewSlow(std::string& strScratch);
    const CRuntimeClass* ReadClassRecord();
    void AppendEntry(CObject* pObject, const CRuntimeClass* pClass);
    void WriteClass(const CRuntimeClass* pClass);
    void Put(const void* p, std::size_t n);

    // Loading.
    const std::uint8_t* m_pCur = nullptr;
    const std::uint8_t* m_pEnd = nullptr;
    CObjectPool* m_pPool = nullptr;
    std::vector<CLoadEntry> m_loadTable;
    int m_nDepth = 0;

    // Storing.
    std::vector<std::uint8_t>* m_pSink = nullptr;
    std::unordered_map<const void*, std::uint32_t> m_mapStored;  // classes and objects
    std::uint32_t m_nNextIndex = 1;
};
