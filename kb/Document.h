#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kb/Object.h"

class CArchive;
class CReportPort;
class CValue;
class CValueList;
class CView;

// Why an open failed. The messages are fixed per kind (CDocument::MessageFor).
enum class EOpenFailure {
    None,
    FileNotFound,      // "%1 was not found."
    BadPath,           // "%1 contains an invalid path."
    AccessDenied,      // "Access to %1 was denied."
    SharingViolation,  // "A sharing violation occurred while accessing %1."
    TooManyOpenFiles,  // "%1 could not be opened because there are too many open files."
    HardIo,            // "A hardware I/O error was reported while accessing %1."
    DiskFull,          // "%1 could not be written: the disk is full."
    Generic,           // "An unknown error occurred while accessing %1."
    BadFormat,         // "Unexpected file format." (any archive failure)
    ReadFailed,        // "Failed to open document." (memory exhausted and the like)
};

// The document base: path name, modified mark, views, and the open sequence.
//
// Ownership: the document owns, in one pool, every object read from its file and every
// object made with MakeObject; all references between them are plain pointers that never
// own. DeleteContents releases the whole pool at once, so shared objects and cycles are
// released exactly once. Views are not owned.
class CDocument : public CObject {
  public:
    CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    ~CDocument() override;

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(std::string strPathName) { m_strPathName = std::move(strPathName); }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    CView* GetFirstView() const { return m_listViews.empty() ? nullptr : m_listViews.front(); }
    const std::vector<CView*>& GetViews() const { return m_listViews; }

    // Where open failures are reported; may be null (then they are only kept, see
    // GetOpenFailure). Not owned.
    void SetReportPort(CReportPort* pPort) { m_pReportPort = pPort; }

    // Resets to a new empty document: contents released, path name and modified mark
    // cleared.
    virtual bool OnNewDocument();

    // Larger files are refused with ReadFailed: far beyond any knowledge base, and what
    // their objects would cost in memory is a multiple of it.
    static constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

    // Opens `strPath` read-only and reads the whole file into memory at once. Only a
    // regular file is opened (after following links); anything else is refused with
    // AccessDenied, as a directory is, before a byte is read. A file that cannot be opened
    // is reported and the document is left as it was. A 0-byte
    // file reads nothing and succeeds with an empty document. Otherwise the contents are
    // released and the file is read through Serialize; on any failure it is reported, and
    // the document is left empty. %1 in the messages is `strPath` as given. The path name
    // is not recorded (the caller does that).
    virtual bool OnOpenDocument(const std::string& strPath);

    // The same sequence over bytes already in memory; `strPathForMessages` stands for %1.
    bool OpenFromBytes(std::span<const std::uint8_t> bytes, const std::string& strPathForMessages);

    // The stored form of the document (Serialize in storing mode).
    std::vector<std::uint8_t> StoreToBytes();

    // The last open's failure (None after a success) and its message.
    EOpenFailure GetOpenFailure() const { return m_openFailure; }
    const std::string& GetOpenMessage() const { return m_strOpenMessage; }

    // The message for a failure kind, %1 replaced by `strPath`.
    static std::string MessageFor(EOpenFailure kind, const std::string& strPath);

    // Releases everything the document holds and leaves it empty. Derived documents clear
    // their own members and then call this.
    virtual void DeleteContents();

    // Makes an empty object owned by this document (for tools and tests that build a
    // knowledge base in memory).
    template <class T>
    T* MakeObject() {
        return m_pool.Make<T>();
    }
    // A value list of these values, list and values owned by the document (a stored
    // working memory a tool builds, say).
    CValueList* MakeStoredList(const std::vector<std::string>& values);
    // A value with this text, owned by the document.
    CValue* MakeStoredValue(std::string strValue);
    // Every object the document owns, in load order for the objects read from its file.
    const CObjectPool& GetObjectPool() const { return m_pool; }

  protected:
    CObjectPool m_pool;

  private:
    // Room for the message of a failure without a path, made up front so that reporting
    // that memory ran out needs none.
    static constexpr std::size_t kMessageRoom = 32;

    // Records and reports the failure; never throws.
    bool Fail(EOpenFailure kind, const std::string& strPath);

    std::string m_strPathName;
    bool m_bModified = false;
    std::vector<CView*> m_listViews;
    CReportPort* m_pReportPort = nullptr;
    EOpenFailure m_openFailure = EOpenFailure::None;
    std::string m_strOpenMessage;
};
