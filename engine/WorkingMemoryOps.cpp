/*
 * Reads and changes the values held in a document's working memory, and looks up the concepts and
 * properties that say how a value is stored. A plain assignment looks up the property's type,
 * builds the slot key, hashes it and ends in StoreValueAt, which appends or replaces. Reads by key
 * go through FindSlot, so the current firing recorder, if there is one, hears of them. Lookups
 * through LookupProperty also move the document's two cursors, state that callers share through
 * the document.
 */
#include "engine/WorkingMemoryOps.h"

#include <cstring>

#include "engine/FiringRecorder.h"
#include "engine/Notation.h"
#include "kb/Concept.h"
#include "kb/Property.h"
#include "kb/PropertyTypes.h"
#include "kb/StringList.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

// A typed lookup by class record: the maps hold only registered classes, and
// this is much cheaper than a dynamic_cast on every reference of every rule.
template <class T>
T* FindObject(const CMapStringToOb& map, std::string_view key) {
    // Find yields the address of the stored pointer, so both a missing key and a stored null must
    // be ruled out. The class check has to precede the static_cast, which verifies nothing itself.
    CObject* const* ppObject = map.Find(key);
    if (ppObject == nullptr || *ppObject == nullptr || !(*ppObject)->IsKindOf(&T::classInfo))
        return nullptr;
    return static_cast<T*>(*ppObject);
}

}  // namespace

CProperty* FindProperty(const CZenkorDoc& doc, std::string_view strConcept,
                        std::string_view strProperty, CConcept*& pConcept) {
    // pConcept is set even when the property turns out to be missing, which lets MoveCursors move
    // the concept cursor alone.
    pConcept = FindObject<CConcept>(doc.m_mapConcepts, strConcept);
    return pConcept ? FindObject<CProperty>(pConcept->m_mapProperties, strProperty) : nullptr;
}

CProperty* LookupProperty(CZenkorDoc& doc, std::string_view strConcept,
                          std::string_view strProperty) {
    CConcept* pConcept = nullptr;
    CProperty* pProperty = FindProperty(doc, strConcept, strProperty, pConcept);
    MoveCursors(doc, pConcept, pProperty);
    return pProperty;
}

void MoveCursors(CZenkorDoc& doc, CConcept* pConcept, CProperty* pProperty) {
    if (pConcept == nullptr)
        return;
    doc.m_pCurConcept = pConcept;
    // With a concept but no property, the property cursor stays where it was and may then belong
    // to a different concept. The recorder is still told, with a null property.
    if (pProperty)
        doc.m_pCurProperty = pProperty;
    if (CFiringRecorder* pRecorder = CFiringRecorder::Current())
        pRecorder->OnCursor(pConcept, pProperty);
}

const std::string& LookupType(CZenkorDoc& doc, std::string_view strConcept,
                              std::string_view strProperty) {
    // The function returns a reference, so the empty text must outlive the call.
    static const std::string kNoType;
    CProperty* pProperty = LookupProperty(doc, strConcept, strProperty);
    return pProperty ? pProperty->GetType() : kNoType;
}

const CValueList* FindSlot(const CZenkorDoc& doc, std::string_view strSlotKey) {
    // The read is recorded before anything is looked up, so reads that find no slot, or no working
    // memory, are recorded too.
    if (CFiringRecorder* pRecorder = CFiringRecorder::Current())
        pRecorder->OnRead(strSlotKey);
    if (!doc.m_pWorkingMemory)
        return nullptr;
    return doc.m_pWorkingMemory->FindList(strSlotKey);
}

std::string FirstValue(const CValueList& slot) {
    if (slot.GetSize() == 0)
        return {};
    const CValue* pValue = slot.GetValue(0);
    return pValue ? pValue->GetText() : std::string();
}

bool SlotHolds(const CValueList& slot, std::string_view strValue) {
    // A conclusion slot may hold many values: the last byte turns most of
    // them away before a full comparison.
    const std::size_t nLength = strValue.size();
    for (std::size_t n = 0; n < slot.GetSize(); ++n) {
        const CValue* pValue = slot.GetValue(n);
        if (pValue == nullptr || pValue->GetText().size() != nLength)
            continue;
        // The length test comes first because back() on an empty string is undefined; two empty
        // texts are already equal.
        if (nLength == 0 || (pValue->GetText().back() == strValue.back() &&
                             std::memcmp(pValue->GetText().data(), strValue.data(), nLength) == 0))
            return true;
    }
    return false;
}

void GetValues(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
               CStringList& list) {
    if (const CValueList* pSlot = FindSlot(doc, CSlotKey(strConcept, strProperty))) {
        for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
            const CValue* pValue = pSlot->GetValue(n);
            list.AddTail(pValue ? pValue->GetText() : std::string());
        }
        // A present but empty slot also ends here, so it never falls back to the default. The
        // cursors move only on the path below, through GetDefaultValue.
        return;
    }
    std::string strDefault = GetDefaultValue(doc, strConcept, strProperty);
    if (!strDefault.empty())
        list.AddTail(std::move(strDefault));
}

std::string GetDefaultValue(CZenkorDoc& doc, std::string_view strConcept,
                            std::string_view strProperty) {
    CProperty* pProperty = LookupProperty(doc, strConcept, strProperty);
    return pProperty ? pProperty->m_strDefault : std::string();
}

void AssignValue(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
                 std::string strValue) {
    std::string_view strType = LookupType(doc, strConcept, strProperty);
    StoreValue(doc, strConcept, strProperty, strType, std::move(strValue),
               EMultiValueRepeat::Append);
}

void StoreValue(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
                std::string_view strType, std::string strValue, EMultiValueRepeat repeat) {
    CSlotKey key(strConcept, strProperty);
    // The hash must be that of the same key text, since StoreValueAt passes both on without
    // comparing them.
    StoreValueAt(doc, key.View(), CWorkingMemory::HashKey(key.View()), strType, strValue, repeat);
}

void StoreValueAt(CZenkorDoc& doc, std::string_view strSlotKey, std::uint32_t nKeyHash,
                  std::string_view strType, std::string_view strValue, EMultiValueRepeat repeat) {
    CWorkingMemory* pMemory = doc.m_pWorkingMemory.get();
    if (pMemory == nullptr)
        return;
    const bool bMultiValue = IsMultiValueType(strType);
    // Recording comes after the null check, so a store dropped for want of working memory is not
    // recorded, and before the change itself.
    if (CFiringRecorder* pRecorder = CFiringRecorder::Current()) {
        using EStore = CFiringRecorder::EStore;
        // The repeat mode counts only for multi-value types: Skip with an "integer" type is still
        // Replace.
        EStore nStore = !bMultiValue                        ? EStore::Replace
                        : repeat == EMultiValueRepeat::Skip ? EStore::AppendSkip
                                                            : EStore::AppendDup;
        pRecorder->OnStoreHashed(strSlotKey, nKeyHash, nStore, strValue);
    }
    if (bMultiValue)
        pMemory->AppendValue(strSlotKey, nKeyHash, strValue, repeat == EMultiValueRepeat::Skip);
    else
        pMemory->SetValue(strSlotKey, nKeyHash, strValue);
}

void RemoveValues(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty) {
    if (doc.m_pWorkingMemory)
        doc.m_pWorkingMemory->RemoveKey(SlotKey(strConcept, strProperty));
}

void RemoveValuesMatching(CZenkorDoc& doc, std::string_view strConcept,
                          std::string_view strProperty) {
    if (!doc.m_pWorkingMemory)
        return;
    std::string pattern = SlotKey(strConcept, strProperty);
    for (const auto& assoc : *doc.m_pWorkingMemory) {
        // The search starts at index 1, so a key equal to the pattern does not match: for
        // "plant-age", the slot "plant-age" is passed over while "xplant-age" is emptied.
        if (assoc.key.find(pattern, 1) == std::string::npos)
            continue;
        auto* pSlot = dynamic_cast<const CValueList*>(assoc.value);
        // Slots that are already empty are left alone, so Edit is called only where there is
        // something to remove.
        if (pSlot && pSlot->GetSize() > 0)
            doc.m_pWorkingMemory->Edit(assoc.key).RemoveAll();
    }
}

void RemoveValue(CZenkorDoc& doc, std::string_view strConcept, std::string_view strProperty,
                 std::string_view strValue) {
    std::string key = SlotKey(strConcept, strProperty);
    const CValueList* pSlot = FindSlot(doc, key);
    if (pSlot == nullptr)
        return;
    // Counts down without the unsigned index wrapping: size 3 visits 2, 1, 0. Removing "a" from a,
    // b, a therefore leaves a, b.
    for (std::size_t n = pSlot->GetSize(); n-- > 0;) {
        const CValue* pValue = pSlot->GetValue(n);
        if (pValue && pValue->GetText() == strValue) {
            // A slot was found, so working memory exists here. Returning at once means neither
            // pSlot nor the index is used after the edit.
            doc.m_pWorkingMemory->Edit(key).RemoveAt(n);
            return;
        }
    }
    // Reached only without a match; a slot emptied by the removal above has already returned and
    // is kept.
    if (pSlot->GetSize() == 0)
        doc.m_pWorkingMemory->RemoveKey(key);
}

bool RemoveFirstValueAt(CZenkorDoc& doc, std::string_view strSlotKey, std::string_view strValue) {
    const CValueList* pSlot = FindSlot(doc, strSlotKey);
    if (pSlot == nullptr)
        return false;
    // Searches from the front, unlike RemoveValue: removing "a" from a, b, a leaves b, a.
    for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
        const CValue* pValue = pSlot->GetValue(n);
        if (pValue && pValue->GetText() == strValue) {
            doc.m_pWorkingMemory->Edit(strSlotKey).RemoveAt(n);
            return true;
        }
    }
    // Without a match the slot stays as it is, even an empty one, which RemoveValue would drop.
    return false;
}

void ClearWorkingMemory(CZenkorDoc& doc) {
    if (doc.m_pWorkingMemory)
        doc.m_pWorkingMemory->Clear();
}
