/*
 * Resolves every slot key of every working memory to a concept and property of the knowledge base,
 * then tests the slot's values against that property. A key that does not resolve gives one error
 * and ends the checks of that slot. Otherwise one slot can give several: one for too many values
 * and one for each bad value. Both models are only read, and the errors appended to the caller's
 * list are the sole result.
 */
#include "KbWmCheck.h"

#include "LintText.h"
#include "kb/PropertyTypes.h"

namespace {

// The concept and property whose slot key is strKey; a concept name may itself hold
// a "-", so every concept that starts the key is tried.
const CSourceProperty* PropertyOfSlot(const CKbSource& kb, const std::string& strKey,
                                      const CSourceConcept*& pConcept) {
    pConcept = nullptr;
    for (const CSourceConcept& kbConcept : kb.m_listConcepts) {
        const std::string& strName = kbConcept.m_strKey;
        // The size test comes first so that the index of the '-' is in range; the '-' test keeps
        // concept "Pump" from matching key "Pumps-rate".
        if (strKey.size() <= strName.size() || strKey.compare(0, strName.size(), strName) != 0 ||
            strKey[strName.size()] != '-')
            continue;
        // Set before the property lookup, so that after a failed search the caller can still name
        // the last concept that fitted. With concepts "A" and "A-B", key "A-B-c" is tried as
        // property "B-c" of "A", then as "c" of "A-B".
        pConcept = &kbConcept;
        if (const CSourceProperty* pProperty =
                FindProperty(kbConcept, strKey.substr(strName.size() + 1)))
            return pProperty;
    }
    return nullptr;
}

}  // namespace

void CheckWmAgainstKb(const CWmSource& memories, const CKbSource& kb,
                      std::vector<CSourceError>& listErrors) {
    for (const CSourceMemory& memory : memories.m_listMemories)
        for (const CSourceSlot& slot : memory.m_listSlots) {
            const std::string strWhere =
                "working memory " + Quoted(memory.m_strKey) + " slot " + Quoted(slot.m_strKey);
            auto fail = [&](const std::string& strMessage) {
                listErrors.push_back(
                    {memories.m_strFile, slot.m_nLine, strWhere + ": " + strMessage});
            };
            const CSourceConcept* pConcept = nullptr;
            const CSourceProperty* pProperty = PropertyOfSlot(kb, slot.m_strKey, pConcept);
            if (!pProperty) {
                fail(pConcept
                         ? "concept " + Quoted(pConcept->m_strKey) + " has no property " +
                               Quoted(slot.m_strKey.substr(pConcept->m_strKey.size() + 1))
                         : "no concept of " + kb.m_strFile + " starts this key (concept-property)");
                continue;
            }
            const std::string& strType = pProperty->m_strType;
            // A slot without values passes, whatever the type.
            if (!IsMultiValueType(strType) && slot.m_listValues.size() > 1)
                fail("holds " + std::to_string(slot.m_listValues.size()) + " values, but the " +
                     (strType.empty() ? std::string("untyped") : Quoted(strType)) +
                     " property keeps one: the engine reads only the first");
            for (const std::string& strValue : slot.m_listValues) {
                // An empty list of allowed values means no restriction.
                bool bAllowed = pProperty->m_listAllowedValues.empty();
                for (const auto& [strAllowed, strText] : pProperty->m_listAllowedValues)
                    bAllowed = bAllowed || strAllowed == strValue;
                // At most one error per value: the number test is reached only by an allowed
                // value.
                if (!bAllowed)
                    fail(Quoted(strValue) + " is not among the allowed values of the property");
                else if ((strType == kTypeReal || strType == kTypeInteger) && !IsNumber(strValue))
                    fail(Quoted(strValue) + " is not a number, and the property is " +
                         Quoted(strType));
            }
        }
}
