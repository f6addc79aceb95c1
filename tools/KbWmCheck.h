#pragma once

#include <vector>

#include "KbSource.h"
#include "KbSourceReader.h"

// Working memories checked against the knowledge base they are meant for: every slot
// key names a concept and one of its properties, every value is one the property
// allows (a number for "real" and "integer"), and only a "Multi-Value" slot holds more
// than one value. Each fault is appended to listErrors, at the slot's line.
void CheckWmAgainstKb(const CWmSource& memories, const CKbSource& kb,
                      std::vector<CSourceError>& listErrors);
