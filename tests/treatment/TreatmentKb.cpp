/*
 * Builds a small knowledge base from two tables, diseases and materials, and returns it as an
 * opened document. Load turns the rows into concepts and properties, then into rules whose
 * conditions come from IsConfirmed and whose actions come from Assign; both quote captions through
 * the same conversion, so conditions and assigned values match byte for byte. Diseases refer to
 * materials by caption, and concepts refer to their parents by number. The rules sit in four
 * clusters, and each cluster gets an inference of the same name at the end.
 */
#include "TreatmentKb.h"

#include <string>
#include <utility>
#include <vector>

#include "KbFixture.h"

namespace TreatmentKb {
namespace {

using Fixture::Cp1256Of;

// Adds the quotes after the conversion and escapes nothing, so a caption must not contain a double
// quote.
std::string Quoted(const char* pszUtf8) {
    return "\"" + Cp1256Of(pszUtf8) + "\"";
}

std::string IsConfirmed(const char* pszDisease) {
    return "@disorders.confirmed==" + Quoted(pszDisease);
}

// "@CONCEPT.PROPERTY="V1";@CONCEPT.PROPERTY="V2";..."
std::string Assign(const std::string& strSlot, const std::vector<const char*>& listValues) {
    // An empty list gives an empty action, so callers leave out the rule in that case.
    std::string strAction;
    for (const char* pszValue : listValues) {
        // The closing semicolon lets the results of several calls be joined into one action, as
        // the "Treat" rules do.
        strAction += "@" + strSlot + "=" + Quoted(pszValue) + ";";
    }
    return strAction;
}

// pszName is the concept's key and also names its rules; pszCaption is what working memory holds.
// nParent must equal the number of a classification, and listMaterials holds captions, not concept
// names.
struct CDisease {
    const char* pszName;
    const char* pszCaption;
    std::uint32_t nParent;
    std::uint32_t nNumber;
    std::vector<const char*> listMaterials;
};

// Concentration and method go together: only pszConcentration is tested for null, so a row has
// both texts or neither.
struct CMaterial {
    const char* pszName;
    const char* pszCaption;
    const char* pszConcentration;  // null: the property is missing
    const char* pszMethod;
};

}  // namespace

std::unique_ptr<CZenkorDoc> Load() {
    Fixture::CKbBuilder kb;
    const CDisease diseases[] = {
        {"Rust", kRust, 10, 101, {kSulfur}},
        {"Mildew", kMildew, 10, 102, {kCopper, kMancozeb}},
        {"Blight", kBlight, 10, 103, {kCopper, kMancozeb80}},
        {"Wilt", kWilt, 10, 104, {}},
        {"Aphid", kAphid, 11, 111, {kSulfur, kImidacloprid}},
        {"Mite", kMite, 12, 121, {kAbamectin}},
    };
    const CMaterial materials[] = {
        {"Sulfur", kSulfur, kSulfurConcentration, kSulfurMethod},
        {"Copper", kCopper, "3 جم لكل لتر ماء", "رش وقائي كل 10 أيام"},
        {"Mancozeb", kMancozeb, "2 جم لكل لتر ماء", "رش عند بداية الإصابة"},
        {"Mancozeb80", kMancozeb80, "2.5 جم لكل لتر ماء", "رش كل 7 أيام"},
        {"Imidacloprid", kImidacloprid, "0.5 مل لكل لتر ماء", "رش المجموع الخضري"},
        {"Abamectin", kAbamectin, nullptr, nullptr},
    };

    CConcept& disorders = kb.Concept("disorders", Cp1256Of("الآفات والأمراض"), 0, 1);
    CProperty& confirmed = kb.Property(disorders, "confirmed", "Multi-Value");
    // The allowed values come from the same table as the rules, so each caption a rule tests for
    // is an allowed value.
    for (const CDisease& d : diseases) {
        confirmed.m_mapAllowedValues.SetAt(Cp1256Of(d.pszCaption), "");
    }
    CConcept& pesticide = kb.Concept("Pesticide", Cp1256Of("المواد"), 0, 2);
    kb.Property(pesticide, "PesticiedsName", "Multi-Value");
    CConcept& advices = kb.Concept("Advices", Cp1256Of("النصائح"), 0, 3);
    kb.Property(advices, "Value", "Multi-Value");
    kb.Property(advices, "AssociatedDisorder", "Multi-Value");

    kb.Concept("Fungal", Cp1256Of(kFungal), 1, 10);
    kb.Concept("Insects", Cp1256Of(kInsects), 1, 11);
    kb.Concept("Mites", Cp1256Of(kMites), 1, 12);
    // Shares number 12 with "Mites", so the disease "Mite", whose parent is 12, falls under both.
    kb.Concept("Arachnids", Cp1256Of(kArachnids), 1, 12);

    CCluster& treatedBy = kb.Cluster("Treated_By");
    for (const CDisease& d : diseases) {
        CConcept& disease = kb.Concept(d.pszName, Cp1256Of(d.pszCaption), d.nParent, d.nNumber);
        kb.Property(disease, "Treated_By", "Multi-Value");
        // "Wilt" has no materials: it gets its concept and an empty property, but no rule.
        if (!d.listMaterials.empty()) {
            kb.Rule(treatedBy, d.pszName, IsConfirmed(d.pszCaption),
                    Assign(std::string(d.pszName) + ".Treated_By", d.listMaterials));
        }
    }
    for (const CMaterial& m : materials) {
        CConcept& material = kb.Concept(m.pszName, Cp1256Of(m.pszCaption), 2, 0);
        kb.Property(material, "Treat_Disorder", "Multi-Value");
        if (m.pszConcentration != nullptr) {
            kb.Property(material, "Concentration", "string").m_strDefault =
                Cp1256Of(m.pszConcentration);
            kb.Property(material, "Application_Method", "string").m_strDefault =
                Cp1256Of(m.pszMethod);
        }
    }

    // Each material learns the confirmed diseases it treats.
    CCluster& treat = kb.Cluster("Treat");
    for (const CDisease& d : diseases) {
        // One rule per disease gathers all its materials: for "Mildew" the action assigns the
        // mildew caption to Copper.Treat_Disorder and then to Mancozeb.Treat_Disorder.
        std::string strAction;
        for (const char* pszMaterial : d.listMaterials) {
            for (const CMaterial& m : materials) {
                // Compares whole captions as strings; == on two char pointers would compare
                // addresses. A prefix match would wrongly give "Blight" the plain mancozeb besides
                // the 80% one.
                if (std::string(m.pszCaption) == pszMaterial) {
                    strAction += Assign(std::string(m.pszName) + ".Treat_Disorder", {d.pszCaption});
                }
            }
        }
        if (!strAction.empty()) {
            kb.Rule(treat, d.pszName, IsConfirmed(d.pszCaption), strAction);
        }
    }
    // Fires on the mite, not the aphid, so with only the mite confirmed abamectin still claims
    // both and a screen has to filter the aphid out. The name differs from "Mite", which the loop
    // above already used in this cluster.
    kb.Rule(treat, "AbamectinAphid", IsConfirmed(kMite),
            Assign("Abamectin.Treat_Disorder", {kAphid}));

    CCluster& recommend = kb.Cluster("Recommend");
    // Blight, wilt and mite have no rule in this cluster, so confirming only these recommends
    // nothing.
    kb.Rule(recommend, "Rust", IsConfirmed(kRust), Assign("Advices.Value", {kAdviceSpray}));
    kb.Rule(recommend, "Mildew", IsConfirmed(kMildew),
            Assign("Advices.Value", {kAdviceSpray, kAdviceDebris}));
    kb.Rule(recommend, "Aphid", IsConfirmed(kAphid), Assign("Advices.Value", {kAdviceTraps}));

    // These conditions read Advices.Value, so an advice must be in that slot before this inference
    // runs. The actions name associated diseases whether confirmed or not.
    CCluster& when = kb.Cluster("IsRecommendedWhen");
    kb.Rule(when, "Spray", "@Advices.Value==" + Quoted(kAdviceSpray),
            Assign("Advices.AssociatedDisorder", {kRust, kMildew, kBlight}));
    kb.Rule(when, "Debris", "@Advices.Value==" + Quoted(kAdviceDebris),
            Assign("Advices.AssociatedDisorder", {kMildew}));
    kb.Rule(when, "Traps", "@Advices.Value==" + Quoted(kAdviceTraps),
            Assign("Advices.AssociatedDisorder", {kAphid, kMite}));

    // The names must match the clusters created above.
    for (const char* pszInference : {"Treated_By", "Treat", "Recommend", "IsRecommendedWhen"}) {
        kb.Inference(pszInference, {pszInference});
    }
    return kb.Load();
}

}  // namespace TreatmentKb
