#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A file the program or a tool writes, made whole or not at all, and never through a link.
//
// The bytes go to a new temporary file in the target's folder (created exclusively, never
// through a link), which is flushed to disk and then renamed onto the target's name. A
// reader sees either the old file or the whole new one. A link at the target is replaced
// as a name: the file it points to is never written. The temporary file is removed on
// every failure (a full disk included), when the object is destroyed uncommitted, and when
// SIGINT, SIGTERM or SIGHUP ends the process meanwhile (the signal then ends it as it would
// have). One output at a time per process.
//
// An output is refused before anything is written when it exists and is neither a regular
// file nor a link (a folder, a FIFO, a socket, a device), when it is one of the files the
// caller reads from, or when it is a regular file that may not be written.
class COutputFile {
  public:
    // Checks the target; on refusal GetError() says why and nothing can be written.
    COutputFile(const std::string& strPath, const std::vector<std::string>& listInputs);
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Writes the whole contents and renames it into place. False, with GetError() set and
    // the target unchanged, on any failure.
    bool WriteWhole(std::span<const std::uint8_t> bytes) {
        return Create() && Write(bytes) && Commit();
    }
    bool WriteWhole(std::string_view strText) {
        return WriteWhole(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(strText.data()), strText.size()));
    }

    // The same in steps, for contents made piece by piece: Create makes the temporary file,
    // Write appends to it, Commit puts it in place. After a false nothing more is written.
    bool Create();
    bool Write(std::span<const std::uint8_t> bytes);
    bool Commit();

    // What happened, without the path: "exists and is not a regular file", "the disk is
    // full", or the system's own words. Empty while nothing failed.
    const std::string& GetError() const { return m_strError; }
    // The errno of the step that failed; 0 when nothing failed or the target was refused
    // by its kind (IsRefused()).
    int GetErrno() const { return m_nErrno; }
    bool IsRefused() const { return m_bRefused; }

    // The words for a system error of a write: "the disk is full" for ENOSPC and EDQUOT.
    static std::string DescribeErrno(int nError);

  private:
    void Refuse(const std::string& strWhy);
    bool Fail(int nError);
    void RemoveTemporary();

    std::string m_strTarget;
    std::string m_strTemporary;
    int m_nFd = -1;
    bool m_bRefused = false;
    int m_nErrno = 0;
    std::string m_strError;
};
