#include "platform/Resources.h"

#include <charconv>
#include <map>

#include "platform/Text.h"
#include "res/EmbeddedFiles.h"

namespace {

// Templates by id, parsed once; an id no file declares maps to a failed parse.
struct CTemplateTable {
    std::map<int, CTemplateParse> mapTemplates;

    CTemplateTable() {
        std::map<int, std::string> mapFiles;  // id -> the file that declared it
        for (const CEmbeddedFile& file : GetEmbeddedFiles()) {
            if (!file.Name().starts_with("dialogs/")) {
                continue;
            }
            CTemplateParse parse = ParseDialogTemplate(file.Data());
            int nID = parse.bOk ? parse.tmpl.nID : IdFromSource(file.Data());
            if (!parse.bOk) {
                parse.strError = std::string(file.Name()) + ": " + parse.strError;
            }
            if (nID <= 0) {
                continue;
            }
            auto [at, bNew] = mapFiles.emplace(nID, std::string(file.Name()));
            if (!bNew) {
                // Two files for one dialog: neither is trusted.
                CTemplateParse twice;
                twice.strError =
                    "declared by both " + at->second + " and " + std::string(file.Name());
                mapTemplates[nID] = std::move(twice);
                continue;
            }
            mapTemplates[nID] = std::move(parse);
        }
    }

    static int IdFromSource(std::string_view source) {
        std::size_t at = source.find("dialog ");
        if (at == std::string_view::npos) {
            return 0;
        }
        int nID = 0;
        const char* p = source.data() + at + 7;
        std::from_chars(p, source.data() + source.size(), nID);
        return nID;
    }
};

const CTemplateTable& Templates() {
    static const CTemplateTable table;
    return table;
}

// Strings: "ID \"TEXT\"" per line, the same quoting as templates.
std::map<int, std::string> ParseStrings(std::string_view source) {
    std::map<int, std::string> strings;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        int nID = 0;
        auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), nID);
        if (ec != std::errc()) {
            continue;
        }
        std::size_t open = line.find('"', static_cast<std::size_t>(p - line.data()));
        if (open == std::string_view::npos) {
            continue;
        }
        std::string text;
        bool bClosed = false;
        for (std::size_t i = open + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                bClosed = true;
                break;
            }
            if (c == '\\' && i + 1 < line.size()) {
                char e = line[++i];
                text += e == 'n' ? '\n' : (e == 't' ? '\t' : e);
                continue;
            }
            text += c;
        }
        if (auto coded = PlatformFromUtf8(text); bClosed && coded) {
            strings[nID] = *coded;
        }
    }
    return strings;
}

}  // namespace

const CTemplateParse& FindDialogTemplate(int nID) {
    const auto& table = Templates().mapTemplates;
    auto it = table.find(nID);
    if (it != table.end()) {
        return it->second;
    }
    static std::map<int, CTemplateParse> missing;
    CTemplateParse& parse = missing[nID];
    parse.strError = "no template with this id is embedded";
    return parse;
}

std::string LoadResourceString(int nID) {
    static const std::map<int, std::string> strings = [] {
        auto data = FindResourceData("strings.txt");
        return data ? ParseStrings(*data) : std::map<int, std::string>();
    }();
    auto it = strings.find(nID);
    return it == strings.end() ? std::string() : it->second;
}

std::optional<std::string_view> FindResourceData(std::string_view strName) {
    for (const CEmbeddedFile& file : GetEmbeddedFiles()) {
        if (file.Name() == strName) {
            return file.Data();
        }
    }
    return std::nullopt;
}
