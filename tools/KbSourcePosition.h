#pragma once

#include <cstddef>
#include <string>

// Where, in the source file, a byte of a text read from it stands. nScalarPos is the
// offset of the scalar as the YAML reader marks it (its opening quote or block
// indicator, or its first character); nOffset a byte of the text as read. Quoted
// scalars ('' and backslash escapes) and literal and folded blocks are followed;
// columns count characters from 1. False when the place cannot be told.
bool PointInScalar(const std::string& strRaw, std::size_t nScalarPos, std::size_t nOffset,
                   int& nLine, int& nColumn);
