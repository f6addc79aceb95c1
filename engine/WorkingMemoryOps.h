#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kb/ValueList.h"

class CConcept;
class CProperty;
class CStringList;
class CZenkorDoc;

// The working-memory operations of the knowledge-base document. They live
// here, above the document, as free functions over it: the document holds
// the data, the engine the rules for changing it. Slot keys are
// concept + "-" + property; texts are Windows-1256 bytes compared exactly.
//
// Every operation treats a document without an installed working memory as
// one with an empty working memory, whose changes are dropped. Each one tells
// working memory's journal what it changes (CWorkingMemory).

// Appends the slot's values to `list` in slot order (nothing for a present
// but empty slot); for an absent slot, the property's default if that is
// not empty. Never writes working memory.
void GetValues(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
               CStringList& list);

// The property's default value, or empty text when the knowledge base does
// not define the property.
std::string GetDefaultValue(CZenkorDoc& doc, std::string_view strConcept,
                            std::string_view strProperty);

// "Multi-Value" properties append (duplicates included); every other type,
// and an undefined property, replace the slot with a list of this one value.
void AssignValue(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
                 std::string strValue);

// Removes the slot (absent: nothing happens).
void RemoveValues(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty);

// Empties, and keeps, every slot whose key holds concept + "-" + property
// somewhere after its first character.
void RemoveValuesMatching(CZenkorDoc& doc, std::string_view strConcept,
                          std::string_view strProperty);

// Removes the last value equal to strValue, keeping the slot even when it
// empties; a slot that was already empty, with no match, is removed.
void RemoveValue(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
                 std::string_view strValue);

// Removes the first value equal to strValue from the slot under its key,
// keeping the slot even when it empties; false when there is none.
bool RemoveFirstValueAt(CZenkorDoc& doc, std::string_view strSlotKey, std::string_view strValue);

// Removes every slot.
void ClearWorkingMemory(CZenkorDoc& doc);

// Helpers the engine shares.

// What storing a value into a "Multi-Value" slot does when the slot already holds it.
enum class EMultiValueRepeat { Append, Skip };

// The store behind AssignValue and rule actions, for a type already looked up:
// "Multi-Value" appends (or, with Skip, leaves a slot that holds the value as
// it is); any other type replaces the slot with a list of this one value.
void StoreValue(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
                std::string_view strType, std::string strValue, EMultiValueRepeat repeat);
// The same under the slot key, with its hash in working memory
// (CWorkingMemory::HashKey) computed beforehand.
void StoreValueAt(CZenkorDoc& doc, std::string_view strSlotKey, std::uint32_t nKeyHash,
                  std::string_view strType, std::string_view strValue, EMultiValueRepeat repeat);

// The knowledge-base property: concept by name, then property by name.
// Sets m_pCurConcept and m_pCurProperty to what it finds (each only when
// found); null when either is missing.
CProperty* LookupProperty(CZenkorDoc& doc, std::string_view strConcept,
                          std::string_view strProperty);

// LookupProperty without its cursor effects: the property (null when
// missing), and in pConcept the concept it found (null when missing).
CProperty* FindProperty(const CZenkorDoc& doc, std::string_view strConcept,
                        std::string_view strProperty, CConcept*& pConcept);

// The cursor effects of a lookup that found pConcept and pProperty (each
// null when missing), as LookupProperty leaves them, told to the recorder.
void MoveCursors(CZenkorDoc& doc, CConcept* pConcept, CProperty* pProperty);

// The property's type, empty for a property the knowledge base lacks
// (with the cursor effects of LookupProperty). The reference stays valid
// while the knowledge base is loaded.
const std::string& LookupType(CZenkorDoc& doc, std::string_view strConcept,
                              std::string_view strProperty);

// The slot under its key, read-only, or null when absent.
const CValueList* FindSlot(const CZenkorDoc& doc, std::string_view strSlotKey);

// The slot's first value; empty text for an empty list.
std::string FirstValue(const CValueList& slot);
// The same without a copy; valid while the value stays in working memory.
inline std::string_view PeekFirstValue(const CValueList& slot) {
    const CValue* pValue = slot.GetSize() == 0 ? nullptr : slot.GetValue(0);
    return pValue ? std::string_view(pValue->GetText()) : std::string_view();
}

// True when some value of the slot equals strValue byte for byte.
bool SlotHolds(const CValueList& slot, std::string_view strValue);
