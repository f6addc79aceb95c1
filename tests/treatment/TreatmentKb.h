#pragma once

// A small treatment knowledge base whose rules make each behaviour of the
// treatment screens visible. Captions (UTF-8; Ar() gives the stored bytes):
//
//   classification   number  diseases       materials ("Treated_By")
//   fungal           10      rust           sulfur (its only one)
//                            mildew         copper, mancozeb
//                            blight         copper, mancozeb 80%
//                            wilt           none: no rule names it
//   insects          11      aphid          sulfur, imidacloprid
//   mites, arachnids 12, 12  mite           abamectin (its only one)
//
// So mildew and blight share copper; "mancozeb" begins "mancozeb 80%"; sulfur
// is rust's single material and one of aphid's alternatives; the mite is
// reached through two classifications. "Treat" gives each material the
// confirmed diseases it treats (abamectin also claims the aphid, confirmed or
// not). Advice: rust and mildew recommend kAdviceSpray (associated with rust,
// mildew and blight), mildew also kAdviceDebris (mildew); aphid recommends
// kAdviceTraps (aphid and mite).

#include <memory>

#include "kb/ZenkorDoc.h"

namespace TreatmentKb {

inline constexpr const char* kFungal = "أمراض فطرية";
inline constexpr const char* kInsects = "آفات حشرية";
inline constexpr const char* kMites = "آفات أكاروسية";
inline constexpr const char* kArachnids = "العنكبيات";

inline constexpr const char* kRust = "الصدأ";
inline constexpr const char* kMildew = "البياض الدقيقي";
inline constexpr const char* kBlight = "اللفحة";
inline constexpr const char* kWilt = "الذبول";
inline constexpr const char* kAphid = "المن";
inline constexpr const char* kMite = "العنكبوت الأحمر";

inline constexpr const char* kSulfur = "كبريت ميكروني";
inline constexpr const char* kCopper = "أوكسي كلورور النحاس";
inline constexpr const char* kMancozeb = "مانكوزيب";
inline constexpr const char* kMancozeb80 = "مانكوزيب 80%";
inline constexpr const char* kImidacloprid = "إيميداكلوبريد";
inline constexpr const char* kAbamectin = "أبامكتين";

inline constexpr const char* kAdviceSpray = "تجنب الري بالرش";
inline constexpr const char* kAdviceDebris = "جمع مخلفات المحصول المصاب وإعدامها";
inline constexpr const char* kAdviceTraps = "تعليق المصائد الصفراء اللاصقة";

// Concentration and method of sulfur, the knowledge base's defaults.
inline constexpr const char* kSulfurConcentration = "2.5 جم لكل لتر ماء";
inline constexpr const char* kSulfurMethod = "رش المجموع الخضري عند ظهور الأعراض";

// The knowledge base, stored and opened again; no view, no working memory yet.
std::unique_ptr<CZenkorDoc> Load();

}  // namespace TreatmentKb
