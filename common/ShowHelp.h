#pragma once

#include <string>

class CDocument;

// Page suffixes of the working screens' help buttons, appended to the folder
// of the knowledge-base file.
inline constexpr const char* kHelpDiagnosis = "/help/user_manual.htm#D1";
inline constexpr const char* kHelpAlternatives = "/help/user_manual.htm#D2";
inline constexpr const char* kHelpTreatment = "/help/user_manual.htm#D3";
inline constexpr const char* kHelpDiseaseSelect = "/help/user_manual.htm#D4";

// The help page of a screen: the folder of the document's file (its path name
// up to, not including, the last "/"; the whole name when it has none) followed
// by strSuffix. A plain path with an anchor, not a "file://" address; both in
// the file system's encoding (UTF-8).
std::string HelpAddress(const CDocument& doc, const std::string& strSuffix);

// Shows HelpAddress(doc, strSuffix) in the help dialog, modally. Whether the
// page exists is the browser's affair; nothing is reported here.
void ShowHelp(const CDocument& doc, const std::string& strSuffix);
