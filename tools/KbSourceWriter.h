#pragma once

#include <string>

#include "KbSource.h"

// Writes the readable form of a knowledge base or of a working-memory file.
// What the reader would fill in by itself (empty texts, zero numbers, a name
// equal to its key) is left out, so the output reads like a hand-written source;
// reading it back gives the same model.
std::string WriteKbSource(const CKbSource& source);
std::string WriteWmSource(const CWmSource& source);

// One YAML scalar for strText, quoted only when it has to be.
std::string QuoteYaml(const std::string& strText, bool bInFlow = false);
