/*
 * Turns the in-memory model of a knowledge base or of working memories into YAML text.
 * WriteKbSource and WriteWmSource walk the model top down and append to one CYamlOut, whose stream
 * holds the output until Text() hands it back. Texts from the model pass through QuoteYaml, which
 * asks NeedsQuotes whether they can stand plain and HasControl which quoting style they need.
 * Nesting comes from the level number given to each call, so a parent key has to be written just
 * before its children.
 */
#include "KbSourceWriter.h"

#include <sstream>

namespace {

// What a YAML 1.1 reader takes for a boolean: y, yes, n, no, true, false, on, off
// (any case here, which quotes a little more than needed).
bool IsYaml11Boolean(const std::string& str) {
    // Only A to Z is folded, by hand, so the result does not depend on the locale.
    std::string strLower;
    for (char c : str) strLower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const char* psz : {"y", "yes", "n", "no", "true", "false", "on", "off"})
        if (strLower == psz)
            return true;
    return false;
}

// Works from a list of what may stay plain: letters, digits, bytes of 0x80 and above and a few
// marks, with extra tests on the first and last character. What is not on the list gets quotes.
// For example "pH (1/2)" stays plain, while "pH: 6" is quoted for its colon.
bool NeedsQuotes(const std::string& str, bool bInFlow) {
    if (str.empty() || str == "~" || str == "null" || str == "Null" || str == "NULL")
        return true;
    // Booleans, and anything that may read as a number (12, +1, .5, .inf, 1_000, 0x1F).
    if (IsYaml11Boolean(str) || (str.front() >= '0' && str.front() <= '9') || str.front() == '+' ||
        str.front() == '.')
        return true;
    // A YAML reader drops spaces around a plain scalar, and a leading "-" may start a list item or
    // a negative number.
    if (str.front() == ' ' || str.back() == ' ' || str.front() == '-')
        return true;
    // The loop variable is unsigned so that the bytes of a UTF-8 sequence compare as 0x80 and
    // above even where plain char is signed.
    for (unsigned char c : str) {
        if (c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            continue;
        switch (c) {
            case ' ':
            case '_':
            case '.':
            case '/':
            case '%':
            case '(':
            case ')':
            case '+':
            case '-':
                continue;
            // Inside [ ] or { } a comma ends the item: "a, b" left plain in a flow list would come
            // back as two entries. In block style it is ordinary text.
            case ',':
                if (!bInFlow)
                    continue;
                return true;
            default:
                return true;
        }
    }
    return false;
}

// Decides between the two quoting styles of QuoteYaml: single quotes have no escapes, so a line
// break or another control character can only be kept exact in double quotes.
bool HasControl(const std::string& str) {
    for (unsigned char c : str)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string Indent(int nLevel) {
    return std::string(static_cast<std::size_t>(nLevel) * 2, ' ');
}

// Collects the output line by line. The writing methods take the nesting level of the key;
// BlockList puts its items one level deeper. Stream() serves lines of another shape, for which the
// caller does the indenting and quoting itself.
class CYamlOut {
  public:
    void Field(int nLevel, const std::string& strKey, const std::string& strValue) {
        m_out << Indent(nLevel) << QuoteYaml(strKey) << ": " << QuoteYaml(strValue) << "\n";
    }
    void FieldIfSet(int nLevel, const std::string& strKey, const std::string& strValue) {
        if (!strValue.empty())
            Field(nLevel, strKey, strValue);
    }
    // The key is written as it stands, without QuoteYaml, so it has to be a word that needs no
    // quotes, such as the literal "parent".
    void Number(int nLevel, const std::string& strKey, std::uint32_t n) {
        m_out << Indent(nLevel) << strKey << ": " << n << "\n";
    }
    void Open(int nLevel, const std::string& strKey) {
        m_out << Indent(nLevel) << QuoteYaml(strKey) << ":\n";
    }
    void FlowList(int nLevel, const std::string& strKey, const std::vector<std::string>& list) {
        m_out << Indent(nLevel) << QuoteYaml(strKey) << ": [";
        // The flag has commas quoted: the items a and b,c give [a, 'b,c'].
        for (std::size_t i = 0; i < list.size(); ++i)
            m_out << (i ? ", " : "") << QuoteYaml(list[i], true);
        m_out << "]\n";
    }
    void BlockList(int nLevel, const std::string& strKey, const std::vector<std::string>& list) {
        // A key with nothing after it would read as null, so an empty list is spelled out.
        if (list.empty()) {
            m_out << Indent(nLevel) << QuoteYaml(strKey) << ": []\n";
            return;
        }
        Open(nLevel, strKey);
        for (const std::string& str : list)
            m_out << Indent(nLevel + 1) << "- " << QuoteYaml(str) << "\n";
    }
    std::ostringstream& Stream() { return m_out; }
    std::string Text() const { return m_out.str(); }

  private:
    std::ostringstream m_out;
};

void WriteProperty(CYamlOut& out, const CSourceProperty& property) {
    const int k = 4;  // properties sit under concepts/<concept>/properties
    out.Open(k - 1, property.m_strKey);
    if (property.m_strName != property.m_strKey)
        out.Field(k, "name", property.m_strName);
    out.FieldIfSet(k, "caption", property.m_strCaption);
    out.FieldIfSet(k, "prompt", property.m_strPrompt);
    out.FieldIfSet(k, "text1", property.m_strText1);
    out.FieldIfSet(k, "type", property.m_strType);
    out.FieldIfSet(k, "default", property.m_strDefault);
    // The four numbers are known by position, so one non-zero value writes them all: 0, 5, 0, 0
    // gives "numbers: [0, 5, 0, 0]".
    if (property.m_nNumber1 || property.m_nNumber2 || property.m_nNumber3 || property.m_nNumber4)
        out.Stream() << Indent(k) << "numbers: [" << property.m_nNumber1 << ", "
                     << property.m_nNumber2 << ", " << property.m_nNumber3 << ", "
                     << property.m_nNumber4 << "]\n";
    if (!property.m_listAllowedValues.empty()) {
        // One text is enough to turn all the values into a mapping, as one YAML block cannot mix
        // "- value" with "value: text". With ("low", "") and ("high", "above 7") the lines are
        // "low: ''" and "high: above 7"; without texts they would be "- low" and "- high".
        bool bTexts = false;
        for (const auto& [strValue, strText] : property.m_listAllowedValues)
            bTexts = bTexts || !strText.empty();
        out.Open(k, "values");
        for (const auto& [strValue, strText] : property.m_listAllowedValues) {
            if (bTexts)
                out.Field(k + 1, strValue, strText);
            else
                out.Stream() << Indent(k + 1) << "- " << QuoteYaml(strValue) << "\n";
        }
    }
    if (!property.m_listSources.empty())
        out.FlowList(k, "sources", property.m_listSources);
    // True when nothing was written under the key, which would then read as null. The test repeats
    // the condition of each field above, so a field added there belongs here too.
    if (property.m_strCaption.empty() && property.m_strType.empty() &&
        property.m_listAllowedValues.empty() && property.m_listSources.empty() &&
        property.m_strPrompt.empty() && property.m_strDefault.empty() &&
        property.m_strText1.empty() && property.m_strName == property.m_strKey &&
        !(property.m_nNumber1 || property.m_nNumber2 || property.m_nNumber3 || property.m_nNumber4))
        out.Stream() << Indent(k) << "type: ''\n";  // keeps the entry a mapping
}

// An empty list leaves no key at all. A null item still takes an entry, so the items after it keep
// their positions.
void WriteListItems(CYamlOut& out, const char* pszKey, const std::vector<CSourceListItem>& list) {
    if (list.empty())
        return;
    out.Open(2, pszKey);
    for (const CSourceListItem& item : list) {
        switch (item.m_kind) {
            case CSourceListItem::Kind::Null:
                out.Stream() << Indent(3) << "- null\n";
                break;
            case CSourceListItem::Kind::Rule:
                out.Stream() << Indent(3) << "- {rule: " << QuoteYaml(item.m_strText, true)
                             << "}\n";
                break;
            case CSourceListItem::Kind::Value:
                out.Stream() << Indent(3) << "- {value: " << QuoteYaml(item.m_strText, true)
                             << "}\n";
                break;
        }
    }
}

}  // namespace

// Tries the plain form first, then single quotes, then double quotes with escapes. bInFlow must be
// true for text going inside [ ] or { }. An empty text comes out as ''.
std::string QuoteYaml(const std::string& strText, bool bInFlow) {
    if (!NeedsQuotes(strText, bInFlow))
        return strText;
    if (!HasControl(strText)) {
        std::string strOut = "'";
        // In single quotes the one character to escape is the quote itself, by doubling it: it's
        // becomes 'it''s'.
        for (char c : strText) {
            if (c == '\'')
                strOut += '\'';
            strOut += c;
        }
        return strOut + "'";
    }
    static const char* const kHex = "0123456789ABCDEF";
    std::string strOut = "\"";
    for (unsigned char c : strText) {
        switch (c) {
            case '"':
                strOut += "\\\"";
                break;
            case '\\':
                strOut += "\\\\";
                break;
            case '\n':
                strOut += "\\n";
                break;
            case '\r':
                strOut += "\\r";
                break;
            case '\t':
                strOut += "\\t";
                break;
            default:
                // Control characters without a short escape become \x and two hex digits: 0x1B
                // gives \x1B, since 0x1B >> 4 is 1 and 0x1B & 15 is 11, the B of kHex.
                if (c < 0x20 || c == 0x7F) {
                    strOut += "\\x";
                    strOut += kHex[c >> 4];
                    strOut += kHex[c & 15];
                } else {
                    strOut += static_cast<char>(c);
                }
        }
    }
    return strOut + "\"";
}

// Sections come out in a fixed order, and an empty one is left out together with its heading.
// Names are written only where they differ from the key.
std::string WriteKbSource(const CKbSource& source) {
    CYamlOut out;
    // Sections are set apart by a blank line, but the text starts with its first.
    auto section = [&](const char* pszName) {
        // A header line already counts as text, so the first section after one gets its blank line
        // as well.
        out.Stream() << (out.Text().empty() ? "" : "\n") << pszName << ":\n";
    };
    if (source.m_nHeader1 || source.m_nHeader2)
        out.Stream() << "header: [" << source.m_nHeader1 << ", " << source.m_nHeader2 << "]\n";
    if (!source.m_listInferences.empty()) {
        section("inferences");
        for (const CSourceInference& inference : source.m_listInferences) {
            // The short form, key and cluster list on one line, has no room for a name; a name of
            // its own calls for the mapping form.
            if (inference.m_strName == inference.m_strKey) {
                out.FlowList(1, inference.m_strKey, inference.m_listClusters);
            } else {
                out.Open(1, inference.m_strKey);
                out.Field(2, "name", inference.m_strName);
                out.FlowList(2, "clusters", inference.m_listClusters);
            }
        }
    }
    if (!source.m_listConcepts.empty()) {
        section("concepts");
        for (const CSourceConcept& kbConcept : source.m_listConcepts) {
            out.Open(1, kbConcept.m_strKey);
            if (kbConcept.m_strName != kbConcept.m_strKey)
                out.Field(2, "name", kbConcept.m_strName);
            // Written even when 0, unlike the parent, so a concept has at least this line under
            // its key.
            out.Number(2, "number", kbConcept.m_nNumber);
            if (kbConcept.m_nParentNumber)
                out.Number(2, "parent", kbConcept.m_nParentNumber);
            out.FieldIfSet(2, "caption", kbConcept.m_strCaption);
            out.FieldIfSet(2, "text1", kbConcept.m_strText1);
            out.FieldIfSet(2, "text2", kbConcept.m_strText2);
            if (kbConcept.m_listProperties.empty())
                continue;
            out.Open(2, "properties");
            for (const CSourceProperty& property : kbConcept.m_listProperties)
                WriteProperty(out, property);
        }
    }
    if (!source.m_listClusters.empty()) {
        section("clusters");
        for (const CSourceCluster& cluster : source.m_listClusters) {
            out.Open(1, cluster.m_strKey);
            if (cluster.m_strName != cluster.m_strKey)
                out.Field(2, "name", cluster.m_strName);
            WriteListItems(out, "list1", cluster.m_list1);
            WriteListItems(out, "list2", cluster.m_list2);
            // The empty mapping is spelled out so that a cluster with neither a name of its own
            // nor lists still has something under its key.
            if (cluster.m_listRules.empty()) {
                out.Stream() << Indent(2) << "rules: {}\n";
                continue;
            }
            out.Open(2, "rules");
            for (const CSourceRule& rule : cluster.m_listRules) {
                out.Open(3, rule.m_strKey);
                if (rule.m_strName != rule.m_strKey)
                    out.Field(4, "name", rule.m_strName);
                // Condition and action are written even when empty, as '', so a rule is never a
                // bare key.
                out.Field(4, "if", rule.m_strCondition);
                out.Field(4, "then", rule.m_strAction);
                if (rule.m_nNumber)
                    out.Number(4, "number", rule.m_nNumber);
            }
        }
    }
    if (!source.m_listImages.empty()) {
        section("images");
        const std::string strSuffix = kImageKeySuffix;
        for (const CSourceImages& images : source.m_listImages) {
            const std::string& strKey = images.m_strKey;
            // True when the key ends in kImageKeySuffix with something before it; a key equal to
            // the suffix would leave nothing once cut. A plain key is written without the suffix,
            // any other keeps its full text in a "key" field.
            const bool bPlain =
                strKey.size() > strSuffix.size() &&
                strKey.compare(strKey.size() - strSuffix.size(), strSuffix.size(), strSuffix) == 0;
            if (bPlain) {
                out.BlockList(1, strKey.substr(0, strKey.size() - strSuffix.size()),
                              images.m_listFiles);
            } else {
                out.Open(1, strKey);
                out.Field(2, "key", strKey);
                out.BlockList(2, "files", images.m_listFiles);
            }
        }
    }
    return out.Text();
}

std::string WriteWmSource(const CWmSource& source) {
    CYamlOut out;
    // A bare "memories:" would read as null, hence the empty mapping.
    if (source.m_listMemories.empty())
        return "memories: {}\n";
    out.Stream() << "memories:\n";
    for (const CSourceMemory& memory : source.m_listMemories) {
        out.Open(1, memory.m_strKey);
        if (memory.m_strName != memory.m_strKey)
            out.Field(2, "name", memory.m_strName);
        if (memory.m_listSlots.empty()) {
            out.Stream() << Indent(2) << "slots: {}\n";
            continue;
        }
        out.Open(2, "slots");
        // A slot without values still appears, as "[]" from BlockList.
        for (const CSourceSlot& slot : memory.m_listSlots)
            out.BlockList(3, slot.m_strKey, slot.m_listValues);
    }
    return out.Text();
}
