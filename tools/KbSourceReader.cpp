/*
 * Turns the YAML text of a knowledge base or a working-memory file into the source model,
 * gathering faults with their lines. ReadSourceFile fetches the bytes; ReadKbSource and
 * ReadWmSource take the text through ParseYaml, which refuses bad UTF-8 and control characters
 * before yaml-cpp sees them. A CNodeReader then walks the tree: Fields visits the fixed keys of a
 * record, Entries the named items of a mapping, and their callbacks fill the model objects. A
 * fault in one field does not stop the walk, so a single run can report many. Success means that
 * listErrors did not grow; on failure the model may be partly filled.
 */
#include "KbSourceReader.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include "kb/RegularFile.h"

#include <charconv>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>

std::string CSourceError::Format(const char* pszLevel) const {
    std::string strOut = m_strFile;
    if (m_nLine > 0)
        strOut += ":" + std::to_string(m_nLine);
    // A column says nothing without its line, so it is dropped when the line is unknown.
    if (m_nLine > 0 && m_nColumn > 0)
        strOut += ":" + std::to_string(m_nColumn);
    return strOut + ": " + (pszLevel ? std::string(pszLevel) + ": " : std::string()) + m_strMessage;
}

// Returns the offset of the first sequence that is not well-formed UTF-8, or npos, which an empty
// text gives too. The lead byte fixes the length of a sequence; the continuation bytes are then
// checked and decoded. For a broken sequence the offset is that of its lead byte, not of the byte
// that broke it.
std::size_t FirstNonUtf8Byte(const std::string& strText) {
    const auto* p = reinterpret_cast<const unsigned char*>(strText.data());
    const std::size_t nSize = strText.size();
    for (std::size_t n = 0; n < nSize;) {
        const unsigned char c = p[n];
        std::size_t nLength = 0;
        // The smallest code point that needs this many bytes; a result below it is an overlong
        // form. C0 80 decodes to 0, which is below 0x80, and is refused.
        char32_t chMin = 0;
        if (c < 0x80) {
            ++n;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            nLength = 2;
            chMin = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            nLength = 3;
            chMin = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            nLength = 4;
            chMin = 0x10000;
        } else {
            // Reached for a continuation byte without a lead (0x80 to 0xBF) and for 0xF8 and
            // above, which start no valid sequence.
            return n;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for length 2, 3
        // or 4. C3 A9 gives 3, then 3 shifted left by 6 with 0x29 added, which is 0xE9.
        char32_t ch = c & (0x7F >> nLength);
        for (std::size_t k = 1; k < nLength; ++k) {
            // The length test comes first, so a sequence cut off by the end of the text is
            // reported without reading past it.
            if (n + k >= nSize || (p[n + k] & 0xC0) != 0x80)
                return n;
            ch = (ch << 6) | (p[n + k] & 0x3F);
        }
        // Refuses overlong forms, values beyond Unicode such as F4 90 80 80 (0x110000), and the
        // surrogates, which UTF-8 may not encode.
        if (ch < chMin || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
            return n;
        n += nLength;
    }
    return std::string::npos;
}

bool ReadSourceFile(const std::string& strPath, std::string& strText,
                    std::vector<CSourceError>& listErrors) {
    std::vector<std::uint8_t> bytes;
    const CFileRead read = ReadRegularFile(strPath, bytes, kMaxSourceBytes);
    switch (read.kind) {
        case EFileRead::Ok:
            strText.assign(bytes.begin(), bytes.end());
            return true;
        case EFileRead::NotRegular:
            listErrors.push_back({strPath, 0, "is not a regular file"});
            return false;
        case EFileRead::TooLarge:
            listErrors.push_back({strPath, 0, "is larger than a source may be"});
            return false;
        case EFileRead::Failed:
            // Leaves the switch for the message below; the other cases have returned. As there is
            // no default label, a new EFileRead value without a case of its own would end in that
            // message too.
            break;
    }
    listErrors.push_back({strPath, 0, "cannot be opened for reading"});
    return false;
}

namespace {

// Walks the YAML tree and collects faults; each check names what was expected.
class CNodeReader {
  public:
    CNodeReader(const std::string& strFile, std::vector<CSourceError>& listErrors)
        : m_strFile(strFile), m_listErrors(listErrors) {}

    // yaml-cpp counts lines from 0, messages from 1.
    static int LineOf(const YAML::Node& node) { return node.Mark().line + 1; }

    void Fail(const YAML::Node& node, const std::string& strMessage) {
        m_listErrors.push_back({m_strFile, node ? LineOf(node) : 0, strMessage});
    }

    // Tests and reports in one step: on false the fault is already logged, so a caller just has to
    // stop. IsSequence works the same way.
    bool IsMap(const YAML::Node& node, const std::string& strWhat) {
        if (node.IsMap())
            return true;
        Fail(node, strWhat + ": expected a mapping");
        return false;
    }

    bool IsSequence(const YAML::Node& node, const std::string& strWhat) {
        if (node.IsSequence())
            return true;
        Fail(node, strWhat + ": expected a list");
        return false;
    }

    // A text field; an empty entry ("key:" with nothing after it) is the empty text.
    bool Text(const YAML::Node& node, const std::string& strWhat, std::string& strOut) {
        // A bare ~ or null counts as empty as well. Clearing strOut matters for names preset from
        // the key: "name:" with nothing after it gives an empty name, not the key.
        if (node.IsNull()) {
            strOut.clear();
            return true;
        }
        if (!node.IsScalar()) {
            Fail(node, strWhat + ": expected a text");
            return false;
        }
        // Takes the characters of the scalar without YAML typing, so 12 or true becomes the text
        // "12" or "true".
        strOut = node.Scalar();
        return true;
    }

    // nOut is written only on success, so a faulty field keeps the value it had. Plain decimal
    // digits are accepted: 42 passes, while -1, +1, 0x10, 1.5 and 4294967296 are refused, the last
    // because it overflows 32 bits.
    bool Number(const YAML::Node& node, const std::string& strWhat, std::uint32_t& nOut) {
        // The conditional mixes a reference and a temporary, so it yields a temporary, and binding
        // that to a const reference keeps it alive to the end of the function. The pointers given
        // to from_chars depend on this.
        const std::string& str = node.IsScalar() ? node.Scalar() : std::string();
        std::uint32_t n = 0;
        auto [end, ec] = std::from_chars(str.data(), str.data() + str.size(), n);
        // from_chars stops without an error at the first character that is not a digit: for 12kg
        // it yields 12. Comparing end with the end of the text catches such leftovers.
        if (!node.IsScalar() || str.empty() || ec != std::errc() ||
            end != str.data() + str.size()) {
            Fail(node, strWhat + ": expected a whole number from 0 to 4294967295");
            return false;
        }
        nOut = n;
        return true;
    }

    void TextList(const YAML::Node& node, const std::string& strWhat,
                  std::vector<std::string>& listOut) {
        // A null in place of the whole list means no elements, whereas a null item within the list
        // adds an empty text, because Text accepts it. An item that is a list or a mapping is
        // reported and left out, and the rest are still read.
        if (node.IsNull())
            return;
        if (!IsSequence(node, strWhat))
            return;
        for (const YAML::Node& item : node) {
            std::string str;
            if (Text(item, strWhat + " entry", str))
                listOut.push_back(str);
        }
    }

    // Visits the pairs of a mapping in source order, refusing keys outside
    // listAllowed (when given) and keys met twice.
    void Fields(const YAML::Node& node, const std::string& strWhat,
                std::initializer_list<const char*> listAllowed,
                const std::function<void(const std::string&, const YAML::Node&)>& visit) {
        // Since the work is done by Entries, a null node visits nothing and the record keeps its
        // defaults, and a key reaches visit at most once. Unknown keys stop here, so a visitor may
        // handle its last remaining key with a plain else.
        std::set<std::string> setAllowed(listAllowed.begin(), listAllowed.end());
        Entries(node, strWhat, "key",
                [&](const std::string& strKey, const YAML::Node& value, const YAML::Node& keyNode) {
                    if (!setAllowed.count(strKey)) {
                        std::string strKnown;
                        // Goes through listAllowed and not the set, so the message names the keys
                        // in the caller's order instead of sorted.
                        for (const char* psz : listAllowed)
                            strKnown += std::string(strKnown.empty() ? "" : ", ") + psz;
                        Fail(keyNode, strWhat + ": unknown key \"" + strKey +
                                          "\" (known: " + strKnown + ")");
                        return;
                    }
                    visit(strKey, value);
                });
    }

    // Visits the named entries of a mapping (concepts, rules, ...), refusing
    // duplicate names; strKind says what a name stands for in the message.
    void Entries(const YAML::Node& node, const std::string& strWhat, const std::string& strKind,
                 const std::function<void(const std::string&, const YAML::Node&,
                                          const YAML::Node&)>& visit) {
        // An entry such as "rules:" with nothing after it is null and counts as no entries, not as
        // a fault.
        if (node.IsNull() || !IsMap(node, strWhat))
            return;
        // Names are compared after YAML has taken off the quotes, so A and "A" are the same name.
        // The first is visited; later ones are reported and skipped.
        std::set<std::string> setSeen;
        for (auto it = node.begin(); it != node.end(); ++it) {
            // YAML allows a list, a mapping or null as a key, and none of these can serve as a
            // name. The remaining entries are still visited.
            if (!it->first.IsScalar()) {
                Fail(it->first, strWhat + ": a " + strKind + " must be a text");
                continue;
            }
            const std::string& strKey = it->first.Scalar();
            if (!setSeen.insert(strKey).second) {
                Fail(it->first, strWhat + ": duplicate " + strKind + " \"" + strKey + "\"");
                continue;
            }
            visit(strKey, it->second, it->first);
        }
    }

  private:
    std::string m_strFile;
    std::vector<CSourceError>& m_listErrors;
};

// Fills property from its mapping. The caller has already set the key, the line and a name equal
// to the key; fields that do not occur leave their members alone.
void ReadProperty(CNodeReader& reader, const std::string& strWhere, const YAML::Node& node,
                  CSourceProperty& property) {
    reader.Fields(
        node, strWhere,
        {"name", "caption", "prompt", "text1", "type", "default", "numbers", "values", "sources"},
        [&](const std::string& strField, const YAML::Node& value) {
            const std::string strWhat = strWhere + " " + strField;
            if (strField == "name")
                reader.Text(value, strWhat, property.m_strName);
            else if (strField == "caption")
                reader.Text(value, strWhat, property.m_strCaption);
            else if (strField == "prompt")
                reader.Text(value, strWhat, property.m_strPrompt);
            else if (strField == "text1")
                reader.Text(value, strWhat, property.m_strText1);
            else if (strField == "type")
                reader.Text(value, strWhat, property.m_strType);
            else if (strField == "default")
                reader.Text(value, strWhat, property.m_strDefault);
            else if (strField == "sources")
                reader.TextList(value, strWhat, property.m_listSources);
            else if (strField == "numbers") {
                if (!reader.IsSequence(value, strWhat))
                    return;
                // The numbers are told apart by position alone, so the count must be exact. With
                // fewer, value[i] below would ask for an item the list does not have.
                if (value.size() != 4) {
                    reader.Fail(value, strWhat + ": expected four numbers (1, 2, 3, 4)");
                    return;
                }
                // Pairs each position with its member, so [7, 0, 0, 2] puts 7 in m_nNumber1 and 2
                // in m_nNumber4. A bad number is reported and the others are still read.
                std::uint32_t* targets[] = {&property.m_nNumber1, &property.m_nNumber2,
                                            &property.m_nNumber3, &property.m_nNumber4};
                for (std::size_t i = 0; i < 4; ++i) reader.Number(value[i], strWhat, *targets[i]);
            } else if (strField == "values") {
                // A list when the carried texts are empty, a mapping value -> text otherwise.
                std::set<std::string> setSeen;
                // Shared by both forms, so duplicates are treated alike in a list and a mapping.
                // The list [a, b, a] keeps a and b and reports the third item.
                auto add = [&](const YAML::Node& keyNode, const std::string& strValue,
                               const std::string& strText) {
                    if (!setSeen.insert(strValue).second) {
                        reader.Fail(keyNode, strWhat + ": duplicate value \"" + strValue + "\"");
                        return;
                    }
                    property.m_listAllowedValues.emplace_back(strValue, strText);
                };
                if (value.IsSequence()) {
                    for (const YAML::Node& item : value) {
                        std::string str;
                        if (reader.Text(item, strWhat + " entry", str))
                            add(item, str, "");
                    }
                } else if (value.IsMap()) {
                    // Walks the mapping directly and not through Entries, because here a null key
                    // is valid: Text turns it into the empty value. A pair is added only when both
                    // its texts can be read.
                    for (auto it = value.begin(); it != value.end(); ++it) {
                        std::string strValue, strText;
                        if (reader.Text(it->first, strWhat + " entry", strValue) &&
                            reader.Text(it->second, strWhat + " text", strText))
                            add(it->first, strValue, strText);
                    }
                } else if (!value.IsNull()) {
                    reader.Fail(value, strWhat + ": expected a list or a mapping of values");
                }
            }
        });
}

// Same scheme as ReadProperty, one level up. A null node, as in "A:" with nothing after it, gives
// a concept with the key, name and line set by the caller and defaults for the rest.
void ReadConcept(CNodeReader& reader, const std::string& strWhere, const YAML::Node& node,
                 CSourceConcept& kbConcept) {
    reader.Fields(
        node, strWhere, {"name", "number", "parent", "caption", "text1", "text2", "properties"},
        [&](const std::string& strField, const YAML::Node& value) {
            const std::string strWhat = strWhere + " " + strField;
            if (strField == "name")
                reader.Text(value, strWhat, kbConcept.m_strName);
            else if (strField == "number")
                reader.Number(value, strWhat, kbConcept.m_nNumber);
            else if (strField == "parent")
                reader.Number(value, strWhat, kbConcept.m_nParentNumber);
            else if (strField == "caption")
                reader.Text(value, strWhat, kbConcept.m_strCaption);
            else if (strField == "text1")
                reader.Text(value, strWhat, kbConcept.m_strText1);
            else if (strField == "text2")
                reader.Text(value, strWhat, kbConcept.m_strText2);
            else if (strField == "properties")
                reader.Entries(value, strWhat, "property",
                               [&](const std::string& strKey, const YAML::Node& propNode,
                                   const YAML::Node& keyNode) {
                                   CSourceProperty property;
                                   // The name starts as the key, and a "name" field read by
                                   // ReadProperty replaces it. Setting it after that call would
                                   // undo the field.
                                   property.m_strKey = property.m_strName = strKey;
                                   property.m_nLine = CNodeReader::LineOf(keyNode);
                                   ReadProperty(reader, strWhere + " property \"" + strKey + "\"",
                                                propNode, property);
                                   // Added even when ReadProperty logged faults. Those faults make
                                   // the whole read return false, so a half-read property does not
                                   // pass for a good one.
                                   kbConcept.m_listProperties.push_back(std::move(property));
                               });
        });
}

// Reads one of the two lists of a cluster. Whether a named rule exists is not checked here, since
// the rules may not have been read yet; ReadCluster does that at its end.
void ReadListItems(CNodeReader& reader, const std::string& strWhat, const YAML::Node& node,
                   std::vector<CSourceListItem>& listOut) {
    if (node.IsNull() || !reader.IsSequence(node, strWhat))
        return;
    for (const YAML::Node& item : node) {
        CSourceListItem entry;
        entry.m_nLine = CNodeReader::LineOf(item);
        if (item.IsNull()) {
            // A null is an entry in its own right and keeps its place in the list. Its kind is the
            // one a new CSourceListItem starts with.
            listOut.push_back(entry);
            continue;
        }
        // With exactly one pair, begin below is valid and its key alone decides the kind. {rule:
        // A, value: B} would leave the kind open and is refused.
        if (!item.IsMap() || item.size() != 1) {
            reader.Fail(item, strWhat + ": an entry is null, {rule: NAME} or {value: TEXT}");
            continue;
        }
        auto it = item.begin();
        // A key that is not a scalar becomes an empty kind, which matches neither name below and
        // so ends in the fault for unknown kinds.
        const std::string strKind = it->first.IsScalar() ? it->first.Scalar() : std::string();
        if (strKind == "rule")
            entry.m_kind = CSourceListItem::Kind::Rule;
        else if (strKind == "value")
            entry.m_kind = CSourceListItem::Kind::Value;
        else {
            reader.Fail(it->first,
                        strWhat + ": unknown entry kind \"" + strKind + "\" (known: rule, value)");
            continue;
        }
        if (reader.Text(it->second, strWhat + " " + strKind, entry.m_strText))
            listOut.push_back(entry);
    }
}

void ReadCluster(CNodeReader& reader, const std::string& strWhere, const YAML::Node& node,
                 CSourceCluster& cluster) {
    // Fields come in source order, so the lists may be read before the rules they name. The
    // references are therefore checked in a loop of their own once this call has returned.
    reader.Fields(
        node, strWhere, {"name", "list1", "list2", "rules"},
        [&](const std::string& strField, const YAML::Node& value) {
            const std::string strWhat = strWhere + " " + strField;
            if (strField == "name")
                reader.Text(value, strWhat, cluster.m_strName);
            else if (strField == "list1")
                ReadListItems(reader, strWhat, value, cluster.m_list1);
            else if (strField == "list2")
                ReadListItems(reader, strWhat, value, cluster.m_list2);
            else if (strField == "rules")
                reader.Entries(
                    value, strWhat, "rule",
                    [&](const std::string& strKey, const YAML::Node& ruleNode,
                        const YAML::Node& keyNode) {
                        CSourceRule rule;
                        rule.m_strKey = rule.m_strName = strKey;
                        // Both texts start out on the line of the rule's key, so a rule without
                        // "if" or "then" still has a line to report. The branches below replace it
                        // with the line of the value itself.
                        rule.m_nLine = rule.m_nConditionLine = rule.m_nActionLine =
                            CNodeReader::LineOf(keyNode);
                        const std::string strRule = strWhere + " rule \"" + strKey + "\"";
                        reader.Fields(
                            ruleNode, strRule, {"name", "if", "then", "number"},
                            [&](const std::string& strRuleField, const YAML::Node& field) {
                                const std::string strWhatField = strRule + " " + strRuleField;
                                if (strRuleField == "name")
                                    reader.Text(field, strWhatField, rule.m_strName);
                                else if (strRuleField == "if") {
                                    rule.m_nConditionLine = CNodeReader::LineOf(field);
                                    // Offset at which yaml-cpp marks the scalar, in the form
                                    // PointInScalar takes as nScalarPos. With it, a byte of the
                                    // condition can be traced back to its line and column in the
                                    // source.
                                    rule.m_nConditionPos =
                                        static_cast<std::size_t>(field.Mark().pos);
                                    reader.Text(field, strWhatField, rule.m_strCondition);
                                } else if (strRuleField == "then") {
                                    rule.m_nActionLine = CNodeReader::LineOf(field);
                                    rule.m_nActionPos = static_cast<std::size_t>(field.Mark().pos);
                                    reader.Text(field, strWhatField, rule.m_strAction);
                                } else if (strRuleField == "number")
                                    reader.Number(field, strWhatField, rule.m_nNumber);
                            });
                        cluster.m_listRules.push_back(std::move(rule));
                    });
        });
    // A list entry that names a rule must name one of this cluster's rules.
    for (const auto* pList : {&cluster.m_list1, &cluster.m_list2})
        for (const CSourceListItem& item : *pList) {
            if (item.m_kind != CSourceListItem::Kind::Rule)
                continue;
            // Compares keys, not names: a rule with the key R1 and the name First is referred to
            // as R1. BuildKbDocument looks rules up by the same key.
            bool bFound = false;
            for (const CSourceRule& rule : cluster.m_listRules)
                bFound = bFound || rule.m_strKey == item.m_strText;
            if (!bFound)
                reader.Fail(node, strWhere + ": list entry names the rule \"" + item.m_strText +
                                      "\", which the cluster does not have");
        }
}

// Line and column (in characters, from 1) of the byte at nOffset of a UTF-8 text.
std::pair<int, int> LineAndColumn(const std::string& strText, std::size_t nOffset) {
    int nLine = 1, nColumn = 1;
    for (std::size_t n = 0; n < nOffset; ++n) {
        if (strText[n] == '\n') {
            ++nLine;
            nColumn = 1;
        } else if ((static_cast<unsigned char>(strText[n]) & 0xC0) != 0x80) {
            // Continuation bytes are passed over, so an Arabic letter of two bytes moves the
            // column by one.
            ++nColumn;
        }
    }
    return {nLine, nColumn};
}

// One error for the first control character other than tab, line feed and carriage return:
// the YAML parser would otherwise take a NUL for the end of a text or read it as the start
// of an escape, and store something other than what the file holds.
bool HasControlCharacter(const std::string& strText, const std::string& strFile,
                         std::vector<CSourceError>& listErrors) {
    for (std::size_t n = 0; n < strText.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(strText[n]);
        // Bytes from 0x80 up pass, because they belong to multi-byte characters; IsUtf8Source has
        // checked the encoding before calling this. That leaves 0x00 to 0x1F, apart from the three
        // exceptions, and 0x7F to be refused.
        if ((c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r')
            continue;
        const auto [nLine, nColumn] = LineAndColumn(strText, n);
        // The code takes four characters, as in 0x1F, and a terminator, so five of the eight bytes
        // are used.
        char szCode[8];
        std::snprintf(szCode, sizeof szCode, "0x%02X", c);
        listErrors.push_back({strFile, nLine,
                              std::string("a control character (") + szCode +
                                  ") is not allowed in a source; only tab, line feed and "
                                  "carriage return are",
                              nColumn});
        return true;
    }
    return false;
}

// One error for a text that is not UTF-8, where its first bad byte is: the cause is
// one (a file saved in another code page), whatever else the reader would then say.
bool IsUtf8Source(const std::string& strText, const std::string& strFile,
                  std::vector<CSourceError>& listErrors) {
    // The result is true only when both tests pass. The encoding is tested first because the
    // control test and its column count rely on well-formed UTF-8.
    const std::size_t nBad = FirstNonUtf8Byte(strText);
    if (nBad == std::string::npos)
        return !HasControlCharacter(strText, strFile, listErrors);
    // The bytes before nBad are well formed, so the column counted up to it is in whole
    // characters.
    const auto [nLine, nColumn] = LineAndColumn(strText, nBad);
    // The upper and lower four bits of the byte each pick a digit, so the byte 0xC7 is shown as
    // C7.
    static const char* const kHex = "0123456789ABCDEF";
    const unsigned char c = static_cast<unsigned char>(strText[nBad]);
    listErrors.push_back(
        {strFile, nLine,
         std::string("the source is not UTF-8 (byte 0x") + kHex[c >> 4] + kHex[c & 15] +
             " here): save it as UTF-8; `fulbex-kb dump --yaml` of an archive always writes "
             "UTF-8",
         nColumn});
    return false;
}

// bOk is needed beside the result because a failed parse and an empty source both come back as a
// null node. It turns true only after Load has returned, so an exception leaves it false. Load
// takes the first YAML document in the text.
YAML::Node ParseYaml(const std::string& strText, const std::string& strFile,
                     std::vector<CSourceError>& listErrors, bool& bOk) {
    bOk = false;
    if (!IsUtf8Source(strText, strFile, listErrors))
        return YAML::Node();
    try {
        YAML::Node root = YAML::Load(strText);
        bOk = true;
        return root;
    } catch (const YAML::DeepRecursion& e) {
        // DeepRecursion derives from YAML::Exception, so its handler has to stand before the
        // general one, which would otherwise catch it and give the library's own message.
        listErrors.push_back(
            {strFile, e.mark.line + 1, "bad YAML: lists and mappings nested too deeply"});
    } catch (const YAML::Exception& e) {
        listErrors.push_back({strFile, e.mark.line + 1, "bad YAML: " + e.msg});
    }
    return YAML::Node();
}

}  // namespace

// source is not cleared and entries are appended, so it should come in empty. When parsing fails
// it is left untouched. Faults found later are collected to the end, and false is then returned
// with whatever could be read in place.
bool ReadKbSource(const std::string& strText, const std::string& strFile, CKbSource& source,
                  std::vector<CSourceError>& listErrors) {
    const std::size_t nErrorsBefore = listErrors.size();
    bool bParsed = false;
    YAML::Node root = ParseYaml(strText, strFile, listErrors, bParsed);
    if (!bParsed)
        return false;
    source.m_strFile = strFile;
    // Kept exactly as parsed, since m_nConditionPos and m_nActionPos are offsets into this text.
    source.m_strText = strText;
    if (root.IsNull())
        return true;  // an empty source is an empty knowledge base
    CNodeReader reader(strFile, listErrors);
    if (!reader.IsMap(root, "knowledge base"))
        return false;
    reader.Fields(
        root, "knowledge base", {"header", "inferences", "concepts", "clusters", "images"},
        [&](const std::string& strField, const YAML::Node& value) {
            if (strField == "header") {
                if (!reader.IsSequence(value, "header"))
                    return;
                // As with a property's numbers, position tells the two apart, so the count must
                // match.
                if (value.size() != 2) {
                    reader.Fail(value, "header: expected two numbers");
                    return;
                }
                reader.Number(value[0], "header", source.m_nHeader1);
                reader.Number(value[1], "header", source.m_nHeader2);
            } else if (strField == "inferences") {
                reader.Entries(
                    value, "inferences", "inference",
                    [&](const std::string& strKey, const YAML::Node& node,
                        const YAML::Node& keyNode) {
                        CSourceInference inference;
                        inference.m_strKey = inference.m_strName = strKey;
                        inference.m_nLine = CNodeReader::LineOf(keyNode);
                        const std::string strWhere = "inference \"" + strKey + "\"";
                        // Two spellings are accepted. INF: [A, B] gives the clusters directly and
                        // leaves the name equal to the key; INF: {name: TEXT, clusters: [A, B]}
                        // can set both. A null takes the list branch and gives no clusters.
                        if (node.IsMap()) {
                            reader.Fields(
                                node, strWhere, {"name", "clusters"},
                                [&](const std::string& strField2, const YAML::Node& field) {
                                    if (strField2 == "name")
                                        reader.Text(field, strWhere + " name", inference.m_strName);
                                    else
                                        reader.TextList(field, strWhere + " clusters",
                                                        inference.m_listClusters);
                                });
                        } else {
                            reader.TextList(node, strWhere, inference.m_listClusters);
                        }
                        source.m_listInferences.push_back(std::move(inference));
                    });
            } else if (strField == "concepts") {
                reader.Entries(value, "concepts", "concept",
                               [&](const std::string& strKey, const YAML::Node& node,
                                   const YAML::Node& keyNode) {
                                   CSourceConcept kbConcept;
                                   kbConcept.m_strKey = kbConcept.m_strName = strKey;
                                   kbConcept.m_nLine = CNodeReader::LineOf(keyNode);
                                   ReadConcept(reader, "concept \"" + strKey + "\"", node,
                                               kbConcept);
                                   source.m_listConcepts.push_back(std::move(kbConcept));
                               });
            } else if (strField == "clusters") {
                reader.Entries(value, "clusters", "cluster",
                               [&](const std::string& strKey, const YAML::Node& node,
                                   const YAML::Node& keyNode) {
                                   CSourceCluster cluster;
                                   cluster.m_strKey = cluster.m_strName = strKey;
                                   cluster.m_nLine = CNodeReader::LineOf(keyNode);
                                   ReadCluster(reader, "cluster \"" + strKey + "\"", node, cluster);
                                   source.m_listClusters.push_back(std::move(cluster));
                               });
            } else if (strField == "images") {
                // CONCEPT: [files] stands for the key CONCEPT-- ; a key that does not
                // follow that form is written {key: TEXT, files: [...]}.
                std::set<std::string> setKeys;
                reader.Entries(
                    value, "images", "concept",
                    [&](const std::string& strKey, const YAML::Node& node,
                        const YAML::Node& keyNode) {
                        CSourceImages images;
                        // The default key is set before the fields are read, so that a "key" field
                        // replaces all of it, suffix included. Nothing is appended to a key given
                        // that way.
                        images.m_strKey = strKey + kImageKeySuffix;
                        images.m_nLine = CNodeReader::LineOf(keyNode);
                        const std::string strWhere = "images \"" + strKey + "\"";
                        if (node.IsMap()) {
                            reader.Fields(
                                node, strWhere, {"key", "files"},
                                [&](const std::string& strField2, const YAML::Node& field) {
                                    if (strField2 == "key")
                                        reader.Text(field, strWhere + " key", images.m_strKey);
                                    else
                                        reader.TextList(field, strWhere + " files",
                                                        images.m_listFiles);
                                });
                        } else {
                            reader.TextList(node, strWhere, images.m_listFiles);
                        }
                        // Entries has already refused equal names, but two different names can
                        // still lead to one key: A gives A--, and B with {key: "A--"} gives the
                        // same. This shows only in the final keys, so the test has to follow the
                        // reading of the fields.
                        if (!setKeys.insert(images.m_strKey).second)
                            reader.Fail(keyNode,
                                        "images: duplicate key \"" + images.m_strKey + "\"");
                        source.m_listImages.push_back(std::move(images));
                    });
            }
        });
    // Compared with the count on entry, because the caller's list may already hold faults of other
    // sources or steps.
    return listErrors.size() == nErrorsBefore;
}

// Follows ReadKbSource in its flow and its treatment of faults, for a file whose one top-level key
// is "memories". The raw text is not kept in the model.
bool ReadWmSource(const std::string& strText, const std::string& strFile, CWmSource& source,
                  std::vector<CSourceError>& listErrors) {
    const std::size_t nErrorsBefore = listErrors.size();
    bool bParsed = false;
    YAML::Node root = ParseYaml(strText, strFile, listErrors, bParsed);
    if (!bParsed)
        return false;
    source.m_strFile = strFile;
    if (root.IsNull())
        return true;
    CNodeReader reader(strFile, listErrors);
    if (!reader.IsMap(root, "working memories"))
        return false;
    reader.Fields(
        root, "working memories", {"memories"}, [&](const std::string&, const YAML::Node& value) {
            // The visitor ignores the name of its key, since "memories" is the only one that
            // Fields lets through.
            reader.Entries(
                value, "memories", "working memory",
                [&](const std::string& strKey, const YAML::Node& node, const YAML::Node& keyNode) {
                    CSourceMemory memory;
                    memory.m_strKey = memory.m_strName = strKey;
                    memory.m_nLine = CNodeReader::LineOf(keyNode);
                    const std::string strWhere = "working memory \"" + strKey + "\"";
                    reader.Fields(node, strWhere, {"name", "slots"},
                                  [&](const std::string& strField, const YAML::Node& field) {
                                      if (strField == "name") {
                                          reader.Text(field, strWhere + " name", memory.m_strName);
                                          // Past this point the field is "slots", the only other
                                          // key that Fields admits here.
                                          return;
                                      }
                                      reader.Entries(
                                          field, strWhere + " slots", "slot",
                                          [&](const std::string& strSlot, const YAML::Node& values,
                                              const YAML::Node& slotKey) {
                                              CSourceSlot slot;
                                              slot.m_strKey = strSlot;
                                              slot.m_nLine = CNodeReader::LineOf(slotKey);
                                              // A lone scalar is short for a list of one: S: x
                                              // gives the same single value as S: [x]. S: with
                                              // nothing after it is null, goes to TextList and
                                              // gives a slot with no values, while S: [~] gives
                                              // one empty value.
                                              if (values.IsScalar())
                                                  slot.m_listValues.push_back(values.Scalar());
                                              else
                                                  reader.TextList(
                                                      values,
                                                      strWhere + " slot \"" + strSlot + "\"",
                                                      slot.m_listValues);
                                              memory.m_listSlots.push_back(std::move(slot));
                                          });
                                  });
                    source.m_listMemories.push_back(std::move(memory));
                });
        });
    return listErrors.size() == nErrorsBefore;
}
