#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reading a whole file that comes from outside the program, without trusting what it is.
//
// Only a regular file is read (a link is followed first): a directory, a FIFO, a socket or a
// device is refused before anything is read from it, so that "/dev/zero" or a pipe cannot
// make a reader wait or grow without end. The file is opened read-only and never blocks on
// open. No more bytes are read than the file's size when it was opened; a file that grows
// meanwhile is read as it was.
enum class EFileRead {
    Ok,
    NotRegular,  // exists, but is not a regular file
    TooLarge,    // larger than the caller allows
    Failed,      // the system refused; see nErrno
};

struct CFileRead {
    EFileRead kind = EFileRead::Ok;
    int nErrno = 0;  // for Failed
};

// Reads `strPath` into `bytes` (replaced). Throws what allocation throws.
CFileRead ReadRegularFile(const std::string& strPath, std::vector<std::uint8_t>& bytes,
                          std::size_t nMaxBytes);
