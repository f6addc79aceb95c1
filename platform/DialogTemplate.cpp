/*
 * Turns the text of one template file into a dialog template, or into a refusal with a line number
 * and a reason. The source is cut into lines, a line into tokens, and the first token picks the
 * handler that checks the rest and writes into the result being built. Handlers answer with a bool
 * and leave the reason in a shared error string, so parsing stops at the first bad line. Checks
 * that need the whole text, such as the tab order's ids, wait until the lines are done. The
 * keyword table serves both the parser and the lookup from a kind back to its word.
 */
#include "platform/DialogTemplate.h"

#include <charconv>
#include <set>

#include "platform/QuotedText.h"

namespace {

// Upper bound for positions, sizes and grid column widths, in dialog units.
constexpr int kMaxUnits = 32767;
constexpr int kMaxGridCols = 64;

struct CKindName {
    EControlKind nKind;
    const char* strName;
};
// Read in both directions: Control turns a keyword into a kind, ControlKindKeyword a kind into its
// keyword. A new EControlKind needs an entry here, or templates cannot name it and its keyword
// comes out as "?".
constexpr CKindName kKinds[] = {
    {EControlKind::PushButton, "button"}, {EControlKind::RadioButton, "radio"},
    {EControlKind::CheckBox, "check"},    {EControlKind::GroupBox, "group"},
    {EControlKind::Static, "static"},     {EControlKind::Edit, "edit"},
    {EControlKind::ListBox, "listbox"},   {EControlKind::DateTime, "datetime"},
    {EControlKind::Grid, "grid"},         {EControlKind::Browser, "browser"},
    {EControlKind::Image, "image"},
};

// One token of a statement: a bare word or number, or a quoted text.
struct CToken {
    std::string strText;
    bool bQuoted = false;   // some part of it was quoted
    bool bLeading = false;  // it began with a quote: a text, not a key
};

// Splits a line into tokens; false with the quoted-text reader's reason when
// a text is malformed. key="quoted value" stays one token.
bool Tokenize(std::string_view line, std::vector<CToken>& tokens, std::string& strError) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A token runs to the next blank outside quotes, so picture="a b" gives one token with the
        // text picture=a b. The loop relies on ReadQuotedText moving i past the quoted part.
        CToken token;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] != '"') {
                token.strText += line[i++];
                continue;
            }
            // Set only when the quote opens the token: "a=b" in quotes is leading, while in key="a
            // b" the text already holds key= when the quote comes. ControlField needs this to tell
            // a caption containing an equals sign from a key.
            token.bLeading = token.bLeading || token.strText.empty();
            token.bQuoted = true;
            std::string strText;
            if (!ReadQuotedText(line, i, strText, strError)) {
                return false;
            }
            token.strText += strText;
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// The whole string must be one decimal number within nMin..nMax: "12x", "+5", an empty string and
// a number too big for int are refused. nValue is written only on success, so a default already in
// it survives a failure.
bool ParseInt(const std::string& str, int nMin, int nMax, int& nValue) {
    int v = 0;
    auto [p, ec] = std::from_chars(str.data(), str.data() + str.size(), v);
    if (ec != std::errc() || p != str.data() + str.size() || v < nMin || v > nMax) {
        return false;
    }
    nValue = v;
    return true;
}

// Kinds the user operates from the keyboard get a tab stop unless the template says otherwise. A
// kind added to the enum has none until it is listed here.
bool DefaultTabStop(EControlKind nKind) {
    switch (nKind) {
        case EControlKind::PushButton:
        case EControlKind::RadioButton:
        case EControlKind::CheckBox:
        case EControlKind::Edit:
        case EControlKind::ListBox:
        case EControlKind::DateTime:
        case EControlKind::Grid:
            return true;
        default:
            return false;
    }
}

// Holds the state of a single parse. Run moves the result out and the set of used ids is not
// cleared, so a new text needs a new parser.
class CParser {
  public:
    CTemplateParse Run(std::string_view source) {
        std::size_t pos = 0;
        int nLine = 0;
        bool bDialog = false;
        // The comparison is <= so that empty source still passes once, as one empty line, and a
        // text ending in a newline gets a last empty line. For the last line end is source.size(),
        // which puts pos one past it and ends the loop.
        while (pos <= source.size()) {
            std::size_t end = source.find('\n', pos);
            if (end == std::string_view::npos) {
                end = source.size();
            }
            std::string_view line = source.substr(pos, end - pos);
            pos = end + 1;
            ++nLine;
            // Stored before anything on the line can fail, because Fail takes the line number from
            // here.
            m_result.nLine = nLine;
            std::vector<CToken> tokens;
            std::string strError;
            if (!Tokenize(line, tokens, strError)) {
                return Fail(strError);
            }
            // An unquoted token has at least one character, so reading its first one is valid; a
            // quoted token may be empty, hence the bQuoted test first. The mark makes a comment
            // only at the start of a line: after a control's fields it would be refused as an
            // unknown flag.
            if (tokens.empty() || (!tokens[0].bQuoted && tokens[0].strText[0] == '#')) {
                continue;
            }
            const std::string& word = tokens[0].strText;
            if (!bDialog && word != "dialog") {
                return Fail("the first statement must be \"dialog ID\"");
            }
            bool bOk = false;
            if (word == "dialog") {
                // A second dialog statement fails here without reaching Dialog, and is reported as
                // malformed.
                bOk = !bDialog && Dialog(tokens);
                bDialog = true;
            } else if (word == "size") {
                bOk = Size(tokens);
            } else if (word == "font") {
                bOk = Font(tokens);
            } else if (word == "caption") {
                bOk = Caption(tokens);
            } else if (word == "style") {
                bOk = Style(tokens);
            } else if (word == "control") {
                bOk = Control(tokens);
            } else if (word == "taborder") {
                bOk = TabOrder(tokens);
            } else {
                m_strError = "unknown statement \"" + word + "\"";
            }
            if (!bOk) {
                // Handlers that fail without a reason of their own, such as Size on a wrong token
                // count, get the general message.
                return Fail(m_strError.empty() ? "malformed \"" + word + "\"" : m_strError);
            }
        }
        m_result.nLine = 0;  // what follows concerns the whole file
        if (!bDialog) {
            return Fail("no \"dialog ID\" statement");
        }
        // Size accepts nothing below 1, so a zero here means that no size statement was read.
        if (m_result.tmpl.cx == 0 || m_result.tmpl.cy == 0) {
            return Fail("no \"size\" statement");
        }
        // Checked after the last line because taborder may stand before the controls it names.
        for (int nID : m_result.tmpl.listTabOrder) {
            if (m_result.tmpl.FindControl(nID) == nullptr) {
                return Fail("taborder names control " + std::to_string(nID) +
                            ", which the dialog lacks");
            }
        }
        m_result.nLine = 0;
        m_result.bOk = true;
        // The move must be written out: a member, unlike a local variable, is not moved by a plain
        // return.
        return std::move(m_result);
    }

  private:
    // Builds a fresh result, so a refused file hands the caller an empty default template and not
    // the half-filled one. Its bOk stays false.
    CTemplateParse Fail(const std::string& strError) {
        CTemplateParse failed;
        failed.nLine = m_result.nLine;
        failed.strError = strError;
        return failed;
    }

    // Converts a text for storage in the template; the converter is given m_strError for its
    // reason when it refuses.
    bool Text(const CToken& token, std::string& strOut) {
        return CodeResourceText(token.strText, strOut, m_strError);
    }

    bool Dialog(const std::vector<CToken>& t) {
        return t.size() == 2 && ParseInt(t[1].strText, 1, 65535, m_result.tmpl.nID);
    }
    bool Size(const std::vector<CToken>& t) {
        return t.size() == 3 && ParseInt(t[1].strText, 1, kMaxUnits, m_result.tmpl.cx) &&
               ParseInt(t[2].strText, 1, kMaxUnits, m_result.tmpl.cy);
    }
    bool Font(const std::vector<CToken>& t) {
        return t.size() == 3 && t[1].bQuoted && !t[1].strText.empty() &&
               Text(t[1], m_result.tmpl.strFontName) &&
               ParseInt(t[2].strText, 1, 72, m_result.tmpl.nPointSize);
    }
    bool Caption(const std::vector<CToken>& t) {
        return t.size() == 2 && t[1].bQuoted && Text(t[1], m_result.tmpl.strCaption);
    }
    // Flags are only ever switched on, so several style statements add up, and one with no flags
    // changes nothing.
    bool Style(const std::vector<CToken>& t) {
        CDialogTemplate& d = m_result.tmpl;
        for (std::size_t i = 1; i < t.size(); ++i) {
            const std::string& f = t[i].strText;
            if (f == "caption") {
                d.bCaptionBar = true;
            } else if (f == "sysmenu") {
                d.bSysMenu = true;
            } else if (f == "modalframe") {
                d.bModalFrame = true;
            } else if (f == "center") {
                d.bCenter = true;
            } else {
                m_strError = "unknown dialog style \"" + f + "\"";
                return false;
            }
        }
        return true;
    }

    bool TabOrder(const std::vector<CToken>& t) {
        std::vector<int>& listOrder = m_result.tmpl.listTabOrder;
        // A later taborder statement replaces an earlier one; the lists are not joined.
        listOrder.clear();
        for (std::size_t i = 1; i < t.size(); ++i) {
            int nID = 0;
            if (!ParseInt(t[i].strText, 1, 65535, nID)) {
                m_strError = "taborder takes control ids 1..65535";
                return false;
            }
            listOrder.push_back(nID);
        }
        if (listOrder.empty()) {
            m_strError = "taborder needs at least one control id";
            return false;
        }
        return true;
    }

    // Fixed fields come first, by position, then optional ones in free order from index 7. The
    // kind must be known before the optional fields are read, since it decides the default tab
    // stop and which keys are allowed.
    bool Control(const std::vector<CToken>& t) {
        if (t.size() < 7) {
            m_strError = "control needs KIND ID X Y CX CY";
            return false;
        }
        CControlTemplate c;
        bool bKind = false;
        for (const auto& k : kKinds) {
            if (t[1].strText == k.strName) {
                c.nKind = k.nKind;
                bKind = true;
            }
        }
        if (!bKind) {
            m_strError = "unknown control kind \"" + t[1].strText + "\"";
            return false;
        }
        // The range lets -1 through for controls nobody addresses, and 0 lies inside it, so 0
        // needs its own test.
        if (!ParseInt(t[2].strText, -1, 65535, c.nID) || c.nID == 0) {
            m_strError = "control id must be -1 or 1..65535";
            return false;
        }
        // insert reports false in second when the id is already there. IDC_STATIC is left out of
        // the set because it may repeat.
        if (c.nID != IDC_STATIC && !m_setIDs.insert(c.nID).second) {
            m_strError = "control id " + t[2].strText + " used twice";
            return false;
        }
        if (!ParseInt(t[3].strText, 0, kMaxUnits, c.rect.x) ||
            !ParseInt(t[4].strText, 0, kMaxUnits, c.rect.y) ||
            !ParseInt(t[5].strText, 0, kMaxUnits, c.rect.cx) ||
            !ParseInt(t[6].strText, 0, kMaxUnits, c.rect.cy)) {
            m_strError = "control rectangle out of 0..32767";
            return false;
        }
        // Must come before the loop over the fields, or the default would overwrite a "tabstop" or
        // "notabstop" from the template.
        c.bTabStop = DefaultTabStop(c.nKind);
        for (std::size_t i = 7; i < t.size(); ++i) {
            if (!ControlField(t[i], c)) {
                return false;
            }
        }
        if (c.nKind == EControlKind::Grid) {
            // Tested after all fields, since rows and fixedrows may come in either order. The
            // defaults are 2 rows with 1 fixed, so rows=1 alone is refused (1 >= 1) and needs
            // fixedrows=0 with it.
            if (c.nFixedRows >= c.nRows) {
                m_strError = "grid needs a row below its fixed rows";
                return false;
            }
            // Compared with the final column count: three header texts without a cols key are
            // refused, as the default is 2 columns.
            if (static_cast<int>(c.listTexts.size()) > c.nCols ||
                static_cast<int>(c.listColWidths.size()) > c.nCols) {
                m_strError = "grid has more texts or widths than columns";
                return false;
            }
        } else if (c.listTexts.size() > 1) {
            m_strError = "only a grid takes more than one text";
            return false;
        } else if (c.listTexts.size() == 1) {
            // Quoted texts are gathered in listTexts for any kind. Outside a grid the single one
            // becomes the caption, which leaves listTexts filled for grids only.
            c.strText = c.listTexts[0];
            c.listTexts.clear();
        }
        m_result.tmpl.listControls.push_back(std::move(c));
        return true;
    }

    bool ControlField(const CToken& token, CControlTemplate& c) {
        const std::string& s = token.strText;
        std::size_t eq = s.find('=');
        // Has to be tested before the equals sign, so that a quoted caption such as "A=B" stays a
        // text.
        if (token.bLeading) {
            std::string strText;
            if (!Text(token, strText)) {
                return false;
            }
            c.listTexts.push_back(std::move(strText));
            return true;
        }
        if (eq != std::string::npos) {
            return ControlKey(s.substr(0, eq), s.substr(eq + 1), token, c);
        }
        struct CFlag {
            const char* strName;
            bool CControlTemplate::*pMember;
            bool bValue;
        };
        // Each entry pairs a word with the member it sets. "tabstop" and "notabstop" write the
        // same member, so the later one on the line wins. Flags are not checked against the
        // control's kind.
        static const CFlag kFlags[] = {
            {"disabled", &CControlTemplate::bDisabled, true},
            {"hidden", &CControlTemplate::bHidden, true},
            {"readonly", &CControlTemplate::bReadOnly, true},
            {"multiline", &CControlTemplate::bMultiLine, true},
            {"sort", &CControlTemplate::bSort, true},
            {"vscroll", &CControlTemplate::bVScroll, true},
            {"wordwrap", &CControlTemplate::bWordWrap, true},
            {"fitpage", &CControlTemplate::bFitPage, true},
            {"default", &CControlTemplate::bDefault, true},
            {"group", &CControlTemplate::bGroup, true},
            {"tabstop", &CControlTemplate::bTabStop, true},
            {"notabstop", &CControlTemplate::bTabStop, false},
        };
        for (const auto& f : kFlags) {
            if (s == f.strName) {
                c.*(f.pMember) = f.bValue;
                return true;
            }
        }
        if (s == "left" || s == "center" || s == "right") {
            c.nAlign = s == "left" ? ETextAlign::Left
                                   : (s == "center" ? ETextAlign::Center : ETextAlign::Right);
            return true;
        }
        m_strError = "unknown control flag \"" + s + "\"";
        return false;
    }

    // Keys depend on the kind: one that belongs to another kind falls through to the same "unknown
    // key" message as a misspelt one.
    bool ControlKey(const std::string& key, const std::string& value, const CToken& token,
                    CControlTemplate& c) {
        bool bGrid = c.nKind == EControlKind::Grid;
        if (key == "picture" && c.nKind == EControlKind::Image) {
            return Text(CToken{value, token.bQuoted, false}, c.strPicture);
        }
        if (key == "shortcut" && c.nKind == EControlKind::PushButton) {
            return Shortcut(value, c.strShortcut);
        }
        if (bGrid && key == "cols") {
            return Number(value, 1, kMaxGridCols, c.nCols);
        }
        if (bGrid && key == "rows") {
            return Number(value, 1, 1000, c.nRows);
        }
        if (bGrid && key == "fixedrows") {
            return Number(value, 0, 10, c.nFixedRows);
        }
        if (bGrid && key == "colwidths") {
            std::size_t start = 0;
            // "40,60" gives 40, then 60, and start becomes 6, past the size of 5. After a trailing
            // comma, as in "40,", start equals the size, so one more pass reads an empty piece,
            // which Number refuses.
            while (start <= value.size()) {
                std::size_t comma = value.find(',', start);
                if (comma == std::string::npos) {
                    comma = value.size();
                }
                int w = 0;
                if (!Number(value.substr(start, comma - start), 0, kMaxUnits, w)) {
                    return false;
                }
                c.listColWidths.push_back(w);
                start = comma + 1;
            }
            return true;
        }
        m_strError = "unknown key \"" + key + "\" for a " + ControlKindKeyword(c.nKind);
        return false;
    }

    bool Shortcut(const std::string& value, std::string& strOut) {
        // The length test comes first, so that value[5] exists when it is read. "Ctrl+P" passes;
        // "ctrl+p" and "Ctrl+F1" do not.
        const bool bOk = value.size() == 6 && value.compare(0, 5, "Ctrl+") == 0 &&
                         value[5] >= 'A' && value[5] <= 'Z';
        if (!bOk) {
            m_strError = "a shortcut is \"Ctrl+\" and a capital letter, not \"" + value + "\"";
            return false;
        }
        strOut = value;
        return true;
    }

    // ParseInt with a reason: the message quotes the value and the allowed range.
    bool Number(const std::string& value, int nMin, int nMax, int& nOut) {
        if (!ParseInt(value, nMin, nMax, nOut)) {
            m_strError = "\"" + value + "\" is not a number in " + std::to_string(nMin) + ".." +
                         std::to_string(nMax);
            return false;
        }
        return true;
    }

    CTemplateParse m_result;
    std::set<int> m_setIDs;
    std::string m_strError;
};

}  // namespace

CTemplateParse ParseDialogTemplate(std::string_view strSource) {
    return CParser().Run(strSource);
}

const char* ControlKindKeyword(EControlKind nKind) {
    for (const auto& k : kKinds) {
        if (k.nKind == nKind) {
            return k.strName;
        }
    }
    return "?";
}

// IDC_STATIC finds nothing even when such controls exist, since it may repeat and names no
// particular one. The pointer leads into listControls and is valid only while that vector is left
// unchanged.
const CControlTemplate* CDialogTemplate::FindControl(int nControlID) const {
    for (const auto& c : listControls) {
        if (c.nID == nControlID && nControlID != IDC_STATIC) {
            return &c;
        }
    }
    return nullptr;
}
