/*
 * Reads a stored text value as an integer age; a missing value gives nullopt, while text without
 * leading digits gives 0.
 */
#include "diagnosis/PlantAge.h"

#include <cctype>
#include <climits>

#include "engine/SystemNames.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/StringList.h"

std::optional<int> ReadPlantAge(CZenkorDoc& doc) {
    CStringList listAge;
    GetValues(doc, kPlantAgeSlot.strConcept, kPlantAgeSlot.strProperty, listAge);
    if (listAge.IsEmpty()) {
        return std::nullopt;
    }
    return LeadingInteger(listAge.GetHead());
}

int LeadingInteger(std::string_view strText) {
    std::size_t n = 0;
    // The cast is needed because a byte above 127 can be a negative char, for which isspace is
    // undefined.
    while (n < strText.size() && std::isspace(static_cast<unsigned char>(strText[n]))) {
        ++n;
    }
    bool bNegative = false;
    if (n < strText.size() && (strText[n] == '+' || strText[n] == '-')) {
        bNegative = strText[n] == '-';
        ++n;
    }
    long long nValue = 0;
    for (; n < strText.size() && strText[n] >= '0' && strText[n] <= '9'; ++n) {
        nValue = nValue * 10 + (strText[n] - '0');
        // The cap is one past INT_MAX so that "-2147483648" still reaches INT_MIN exactly.
        if (nValue > static_cast<long long>(INT_MAX) + 1) {
            nValue = static_cast<long long>(INT_MAX) + 1;  // clamped below; stops the growth
        }
    }
    if (bNegative) {
        nValue = -nValue;
    }
    if (nValue > INT_MAX) {
        return INT_MAX;
    }
    if (nValue < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(nValue);
}
