/*
 * Turns the embedded files into lookups by id or name. The templates and the strings each sit in a
 * table built on first use and constant afterwards, so references into them stay valid. Parse
 * errors are stored as results: a broken template is returned with its reason, and a refused
 * strings table leaves every string empty with its reason in GetResourceStringsError.
 */
#include "platform/Resources.h"

#include <charconv>
#include <map>

#include "platform/QuotedText.h"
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
            // A failed parse still needs an id, or FindDialogTemplate would report the template as
            // missing instead of giving the real error.
            int nID = parse.bOk ? parse.tmpl.nID : IdFromSource(file.Data());
            if (!parse.bOk) {
                // The reason becomes "name:line: reason"; the line is left out when it is 0.
                parse.strError = std::string(file.Name()) +
                                 (parse.nLine ? ":" + std::to_string(parse.nLine) : "") + ": " +
                                 parse.strError;
            }
            if (nID <= 0) {
                continue;
            }
            // When the id is taken, emplace keeps the earlier entry, so at->second is still the
            // first file's name.
            auto [at, bNew] = mapFiles.emplace(nID, std::string(file.Name()));
            if (!bNew) {
                // Two files for one dialog: neither is trusted.
                CTemplateParse twice;
                twice.strError =
                    "declared by both " + at->second + " and " + std::string(file.Name());
                // This also overwrites a good parse stored by the first file.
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
        // Skips the 7 characters of "dialog ", so "dialog 130" gives 130. Without digits right
        // there, or with a number too large for int, from_chars leaves nID at 0 and the caller
        // skips the file.
        const char* p = source.data() + at + 7;
        std::from_chars(p, source.data() + source.size(), nID);
        return nID;
    }
};

const CTemplateTable& Templates() {
    static const CTemplateTable table;
    return table;
}

struct CStringTable {
    std::map<int, std::string> mapStrings;
    std::string strError;

    CStringTable() {
        auto data = FindResourceData("strings.txt");
        if (!data) {
            strError = "strings.txt: not embedded";
            return;
        }
        CStringsParse parse = ParseResourceStrings(*data);
        // On failure mapStrings stays empty, so no part of a refused table is served.
        if (parse.bOk) {
            mapStrings = std::move(parse.mapStrings);
        } else {
            strError = "strings.txt:" + std::to_string(parse.nLine) + ": " + parse.strError;
        }
    }
};

const CStringTable& Strings() {
    static const CStringTable table;
    return table;
}

// A carriage return counts as blank, so lines ending in CR LF read like those ending in LF.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

const CTemplateParse& FindDialogTemplate(int nID) {
    const auto& table = Templates().mapTemplates;
    auto it = table.find(nID);
    if (it != table.end()) {
        return it->second;
    }
    // A map keeps its elements in place as it grows, so a reference returned for one missing id
    // outlives later lookups of others.
    static std::map<int, CTemplateParse> missing;
    CTemplateParse& parse = missing[nID];
    parse.strError = "no template with this id is embedded";
    return parse;
}

std::string LoadResourceString(int nID) {
    const auto& strings = Strings().mapStrings;
    auto it = strings.find(nID);
    return it == strings.end() ? std::string() : it->second;
}

const std::string& GetResourceStringsError() {
    return Strings().strError;
}

CStringsParse ParseResourceStrings(std::string_view source) {
    CStringsParse result;
    // Starts from a fresh result, so strings read before the bad line are dropped and only its
    // number is carried over.
    auto fail = [&](std::string strError) {
        CStringsParse failed;
        failed.nLine = result.nLine;
        failed.strError = std::move(strError);
        return failed;
    };
    std::size_t pos = 0;
    // With <=, a source ending in a newline gets one last empty line, which is skipped; an empty
    // source succeeds with no strings. A last line without a newline sets pos to size + 1, which
    // ends the loop.
    while (pos <= source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++result.nLine;
        std::size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size() || line[i] == '#') {
            continue;
        }
        int nID = 0;
        auto [p, ec] = std::from_chars(line.data() + i, line.data() + line.size(), nID);
        std::size_t after = static_cast<std::size_t>(p - line.data());
        // The id must be followed by a blank or the line's end: 12"text" is refused here, while a
        // lone 12 passes and fails in ReadQuotedText for want of a quote.
        if (ec != std::errc() || after == i || nID < 1 || nID > 65535 ||
            (after < line.size() && !IsBlank(line[after]))) {
            return fail("a string needs an id 1..65535 first");
        }
        i = after;
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        std::string strUtf8, strText, strError;
        // The conversion runs only after a successful read, so strError holds the reason of the
        // step that failed.
        if (!ReadQuotedText(line, i, strUtf8, strError) ||
            !CodeResourceText(strUtf8, strText, strError)) {
            return fail(strError);
        }
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i < line.size()) {
            return fail("something after the text");
        }
        if (!result.mapStrings.emplace(nID, std::move(strText)).second) {
            return fail("string id " + std::to_string(nID) + " given twice");
        }
    }
    // The counter has reached the last line by now; on success it goes back to 0, as no line is at
    // fault.
    result.nLine = 0;
    result.bOk = true;
    return result;
}

std::optional<std::string_view> FindResourceData(std::string_view strName) {
    for (const CEmbeddedFile& file : GetEmbeddedFiles()) {
        if (file.Name() == strName) {
            return file.Data();
        }
    }
    return std::nullopt;
}
