#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A file that a tool writes, made whole or not at all.
//
// The bytes go to a temporary file in the target's folder, which is flushed to disk and then
// renamed over the target, so a reader sees either the old file or the whole new one. The
// temporary file is removed on every failure, when the object is destroyed uncommitted,
// and when SIGINT or SIGTERM ends the process meanwhile (the signal then ends it as it
// would have). One output at a time per process.
//
// An output is refused before anything is written when it exists and is not a regular file
// after following links (a directory, a FIFO, a device), when it is one of the files the
// tool reads from, or when it exists and may not be written. A link to a regular file is written through: its target is replaced
// and the link stays.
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

    // The same in steps, for contents made piece by piece: Create makes the temporary file,
    // Write appends to it, Commit puts it in place. After a false nothing more is written.
    bool Create();
    bool Write(std::span<const std::uint8_t> bytes);
    bool Commit();

    const std::string& GetError() const { return m_strError; }

  private:
    void Refuse(const std::string& strWhy);
    bool Fail(const std::string& strWhy);
    void RemoveTemporary();

    std::string m_strTarget;  // links resolved
    std::string m_strTemporary;
    int m_nFd = -1;
    bool m_bRefused = false;
    std::string m_strError;
};
