#pragma once

#include <nlohmann/json.hpp>
#include <string>

class CDialog;
class CSessionUser;
class CZenkorDoc;

// What a session's state line shows, as UTF-8 JSON: what the user sees.
namespace SessionState {

using Json = nlohmann::ordered_json;

// Every list box, push button, radio button, check box, edit, grid and browser
// of the dialog that has an id, by id, in template order:
//   list box   {"items": [...], "selected": TEXT or null, "enabled": B}
//   button     {"enabled": B}          radio, check box: also "checked": B
//   edit       {"text": TEXT, "enabled": B}
//   grid       {"rows": [[header...], [cells...], ...], "current": ROW}
//   browser    {"location": ADDRESS}
// A hidden control also has "visible": false. Static texts, group boxes,
// pictures and date pickers are left out.
Json Controls(const CDialog& dialog, const CSessionUser& user);

// The working memory: slot key to its values, in the memory's own order;
// empty when there is no document or no memory.
Json WorkingMemory(const CZenkorDoc* pDoc);

// A knowledge-base or screen text (Windows-1256) as UTF-8.
std::string Text(const std::string& strCp1256);
// A path as the platform hands it over (Windows-1256 today) as UTF-8.
std::string Path(const std::string& strPath);

}  // namespace SessionState
