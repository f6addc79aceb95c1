#pragma once

#include <QFont>
#include <QStringList>

#include <string>

// The font names templates carry ("MS Sans Serif", "Tahoma", "Times New
// Roman"...) mapped to installed families that hold Latin and Arabic letters:
// sans-serif faces to Noto Sans with Noto Sans Arabic, serif faces to Noto
// Serif with Noto Naskh Arabic; DejaVu closes each list. Thread-safe.
QStringList MapFontFamilies(const std::string& strTemplateFont);

// The dialog font: the mapped families at the template's point size, taken
// at 96 dots per inch as the templates' authors saw them.
QFont MapDialogFont(const std::string& strTemplateFont, int nPointSize);
