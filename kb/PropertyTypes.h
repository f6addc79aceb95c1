#pragma once

#include <string_view>

// The six types a property may have, and what each means wherever the
// notation is read: in an expression, when a grower is asked, in an action.
// Every reader (translation, asking, compiled conditions, actions, lint) asks
// this table; a type name is spelled here and nowhere else.
inline constexpr std::string_view kTypeNominal = "nominal";
inline constexpr std::string_view kTypeString = "string";
inline constexpr std::string_view kTypeReal = "real";
inline constexpr std::string_view kTypeInteger = "integer";
inline constexpr std::string_view kTypeDate = "date";
inline constexpr std::string_view kTypeMultiValue = "Multi-Value";

// How a grower is asked for a value of the type, if at all.
enum class EAskedAs { List, Date, Text, Never };

struct CPropertyType {
    std::string_view strName;
    // A value goes into an expression bare (a number or a date literal), not
    // in double quotes; an action takes a quoted type's value from its quotes.
    bool bBare;
    EAskedAs nAskedAs;
    // The slot holds a set: a condition asks whether it holds a value, and an
    // assignment adds to it.
    bool bMultiValued;
};

inline constexpr CPropertyType kPropertyTypes[] = {
    {kTypeNominal, false, EAskedAs::List, false}, {kTypeString, false, EAskedAs::Never, false},
    {kTypeReal, true, EAskedAs::Text, false},     {kTypeInteger, true, EAskedAs::Text, false},
    {kTypeDate, true, EAskedAs::Date, false},     {kTypeMultiValue, false, EAskedAs::Never, true},
};

// The type of this name (exact, letter case included), or null for a name
// that is none of the six (such a property is read as a quoted, unasked one).
constexpr const CPropertyType* FindPropertyType(std::string_view strName) {
    for (const CPropertyType& type : kPropertyTypes)
        if (type.strName == strName)
            return &type;
    return nullptr;
}

constexpr bool IsBareType(std::string_view strName) {
    const CPropertyType* pType = FindPropertyType(strName);
    return pType != nullptr && pType->bBare;
}

// One of the six whose values are written in double quotes (an unknown name
// is neither this nor bare).
constexpr bool IsQuotedType(std::string_view strName) {
    const CPropertyType* pType = FindPropertyType(strName);
    return pType != nullptr && !pType->bBare;
}

constexpr bool IsMultiValueType(std::string_view strName) {
    const CPropertyType* pType = FindPropertyType(strName);
    return pType != nullptr && pType->bMultiValued;
}

constexpr EAskedAs AskedAs(std::string_view strName) {
    const CPropertyType* pType = FindPropertyType(strName);
    return pType != nullptr ? pType->nAskedAs : EAskedAs::Never;
}
