#pragma once

#include <nlohmann/json.hpp>

class CDoc2;
class CZenkorDoc;

// What `fulbex-kb dump` prints: a knowledge base, or a file of working
// memories, as JSON, every object as read and in the archive's order, texts
// in UTF-8.
nlohmann::ordered_json KnowledgeBaseJson(const CZenkorDoc& doc);
nlohmann::ordered_json WorkingMemoryJson(const CDoc2& doc);
