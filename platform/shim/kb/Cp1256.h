#pragma once
// Temporary stand-in for the codec that kb/ provides; removed when kb/ lands.
#include <optional>
#include <string>
#include <string_view>

std::string Cp1256ToUtf8(std::string_view strCp1256);
std::optional<std::string> Utf8ToCp1256(std::string_view strUtf8);
