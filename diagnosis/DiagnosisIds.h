#pragma once

#include <string>
#include <string_view>

#include "kb/PropertyTypes.h"

// Control ids of the diagnosis screen (dialog 149) and the knowledge-base
// vocabulary its four source files share.
namespace Diagnosis {

constexpr int IDC_ELEMENTS = 1084;
constexpr int IDC_EXPECTED = 1085;
constexpr int IDC_PROPERTIES = 1086;
constexpr int IDC_PHENOMENA = 1087;
constexpr int IDC_CONFIRMED = 1097;
constexpr int IDC_EXIT = 1100;
constexpr int IDC_DELETE = 1101;
constexpr int IDC_CONFIRMED_DISEASES = 1102;
constexpr int IDC_START_DIAGNOSIS = 1103;
constexpr int IDC_TREATMENT_TABLE = 1104;
constexpr int IDC_HELP = 1105;
constexpr int IDC_SYMPTOMS = 1106;
constexpr int IDC_EXPECTED_PICTURE = 1158;
constexpr int IDC_CONFIRMED_PICTURE = 1159;

constexpr int kPhasePrediction = 0;
constexpr int kPhaseConfirmation = 1;

// The element "القرون" (the pods) is offered from this age on; pictures are
// restricted up to and including kYoungPlantAge.
constexpr int kPodsFromAge = 45;
constexpr int kYoungPlantAge = 45;

constexpr const char* kUserSource = "User";
constexpr std::string_view kMultiValue = kTypeMultiValue;

// "القرون" in Windows-1256.
const std::string& PodsCaption();
// "لماذا؟", the entry of the pest lists' context menu, in Windows-1256.
const std::string& WhyEntry();

}  // namespace Diagnosis
