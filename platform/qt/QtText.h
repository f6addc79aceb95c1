#pragma once

#include <QString>

#include <optional>
#include <string>

// Windows-1256 model texts to what a widget shows, and back.
QString ToQString(const std::string& strCp1256);
// Empty when the text holds a character the code page lacks.
std::optional<std::string> FromQString(const QString& str);
// The same, with such characters dropped (what a widget can still hand back).
std::string FromQStringLossy(const QString& str);
