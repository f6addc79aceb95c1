#pragma once

#include <string>
#include <string_view>

// The names the program itself gives a knowledge base's parts: the inferences
// the screens run, and the slots they read and write. A knowledge base holds
// them letter for letter (misspellings included: they are the stored names).

// The inferences, in the order a consultation runs them.
inline constexpr std::string_view kInferenceCalculateAge = "CalculateAge";
inline constexpr std::string_view kInferencePredict = "pridect";
inline constexpr std::string_view kInferenceConfirm = "Confirm";  // also its cluster's name
inline constexpr std::string_view kInferenceTreatedBy = "Treated_By";
inline constexpr std::string_view kInferenceTreat = "Treat";
inline constexpr std::string_view kInferenceRecommend = "Recommend";
inline constexpr std::string_view kInferenceIsRecommendedWhen = "IsRecommendedWhen";

// A slot the program names: the concept, the property and the key
// "concept-property" under which working memory holds it.
struct CSystemSlot {
    std::string_view strConcept;
    std::string_view strProperty;
    std::string_view strKey;

    constexpr bool IsWellFormed() const {
        return strKey.size() == strConcept.size() + 1 + strProperty.size() &&
               strKey.substr(0, strConcept.size()) == strConcept &&
               strKey[strConcept.size()] == '-' &&
               strKey.substr(strConcept.size() + 1) == strProperty;
    }
};

// The slot as a rule refers to it: "@concept.property".
inline std::string ValueReference(const CSystemSlot& slot) {
    return std::string("@").append(slot.strConcept).append(".").append(slot.strProperty);
}

inline constexpr CSystemSlot kSuspectedSlot{"disorders", "suspected", "disorders-suspected"};
inline constexpr CSystemSlot kConfirmedSlot{"disorders", "confirmed", "disorders-confirmed"};
inline constexpr CSystemSlot kPlantAgeSlot{"plant", "age", "plant-age"};
inline constexpr CSystemSlot kSowingDateSlot{"plant", "sowing_date", "plant-sowing_date"};
inline constexpr CSystemSlot kChosenMaterialsSlot{"Pesticide", "PesticiedsName",
                                                  "Pesticide-PesticiedsName"};
inline constexpr CSystemSlot kAdviceSlot{"Advices", "Value", "Advices-Value"};
inline constexpr CSystemSlot kAdviceDisordersSlot{"Advices", "AssociatedDisorder",
                                                  "Advices-AssociatedDisorder"};
// The one pest whose materials the treatment's inferences expect to find
// again in every programme (its slot is emptied, not removed, before them).
inline constexpr CSystemSlot kBeanSpiderTreatedBySlot{"BeanSpider", "Treated_By",
                                                      "BeanSpider-Treated_By"};

static_assert(kSuspectedSlot.IsWellFormed() && kConfirmedSlot.IsWellFormed() &&
              kPlantAgeSlot.IsWellFormed() && kSowingDateSlot.IsWellFormed() &&
              kChosenMaterialsSlot.IsWellFormed() && kAdviceSlot.IsWellFormed() &&
              kAdviceDisordersSlot.IsWellFormed() && kBeanSpiderTreatedBySlot.IsWellFormed());

// The properties every pest and every material has for the treatment: a
// disease's materials, and a material's diseases, as the inferences leave them.
inline constexpr std::string_view kTreatedBy = "Treated_By";
inline constexpr std::string_view kTreatDisorder = "Treat_Disorder";
