#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KbSourceReader.h"

// The steps of `fulbex-kb build` (without --kb) between the source's text and the archive's
// bytes, in memory, for the source fuzzer: the YAML text of a knowledge base (or, with bWm,
// of a working-memory file) to the bytes of its archive, through the same reading and
// building as ReadBuildKbSource and ReadBuildWmSource. On success `bytes` holds
// the archive and nothing is added to listErrors; on failure `bytes` is empty and every
// fault found is in listErrors, each naming strFile.
bool BuildArchiveBytes(const std::string& strText, const std::string& strFile, bool bWm,
                       std::vector<std::uint8_t>& bytes, std::vector<CSourceError>& listErrors);
