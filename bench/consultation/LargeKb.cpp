/*
 * Fills a document with a knowledge base computed from indexes alone, so one scale gives the same
 * names, links and rules each time. The small Add helpers make an object through the document,
 * fill it and enter it in the map of its owner; BuildLargeKb calls them in an order that has
 * parent numbers and clusters ready before children and rules need them. Rules are built as text,
 * and refer to values by the same caption functions that fill the allowed values and that
 * benchmarks call to pick a symptom, so the strings have to stay identical in all these places.
 */
#include "LargeKb.h"

#include <cstdint>
#include <vector>

#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/ImageOb.h"
#include "kb/Inference.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

namespace {

// The sample's proportions per unit of scale.
constexpr int kElementsPerUnit = 10;
constexpr int kPestsPerUnit = 25;
constexpr int kMaterialsPerUnit = 20;
constexpr int kClassificationsPerUnit = 7;
// Advice every pest shares with its neighbours, beside its own.
constexpr int kSharedAdvicePerUnit = 1;
// Also the stride of the numbers in Phenomenon: a value index has to stay below it, or two
// properties would share a phenomenon.
constexpr int kValuesPerProperty = 5;

// One or two properties per element, as in the sample (15 for 10 elements).
int PropertiesOf(int nElement) {
    // Even elements have two, odd ones one: 1,000 elements give 1,500 properties.
    return nElement % 2 == 0 ? 2 : 1;
}

std::string Word(const char* pszUtf8) {
    return Cp1256::FromUtf8(pszUtf8);
}

std::string Numbered(const char* pszUtf8, int n) {
    return Word(pszUtf8) + " " + std::to_string(n);
}

// Adds the quotes without escaping anything, so the text must hold no double quote itself; the
// generated captions are words and numbers.
std::string Quoted(const std::string& strText) {
    return "\"" + strText + "\"";
}

CProperty& AddProperty(CZenkorDoc& doc, CConcept& owner, const std::string& strName,
                       const std::string& strCaption, const char* pszType) {
    CProperty* pProperty = doc.MakeObject<CProperty>();
    pProperty->m_strName = strName;
    pProperty->m_strCaption = strCaption;
    // The type is set through a knowledge base change, unlike the plain fields above.
    doc.ChangeKnowledgeBase(
        [&](CKbChange& change) { change.SetPropertyType(*pProperty, pszType); });
    owner.m_mapProperties.SetAt(strName, pProperty);
    return *pProperty;
}

// Numbered in order of creation from 1, as the sample numbers its concepts, so
// that parent numbers (the disease classifications) mean what they say.
CConcept& AddConcept(CZenkorDoc& doc, const std::string& strName, const std::string& strCaption,
                     std::uint32_t nParent = 0) {
    CConcept* pConcept = doc.MakeObject<CConcept>();
    pConcept->m_strName = strName;
    pConcept->m_strCaption = strCaption;
    // Counted before the concept is entered, so the first one gets 1 and the default parent 0
    // matches no concept. Names must be unique: a reused one would leave the count as it was, and
    // the next concept would repeat a number.
    pConcept->m_nNumber = static_cast<std::uint32_t>(doc.m_mapConcepts.GetCount()) + 1;
    pConcept->m_nParentNumber = nParent;
    doc.m_mapConcepts.SetAt(strName, pConcept);
    return *pConcept;
}

// Makes a cluster and an inference of the same name that runs over just that cluster. The cluster
// comes back empty; its rules are added through the returned reference.
CCluster& AddCluster(CZenkorDoc& doc, const std::string& strName) {
    CCluster* pCluster = doc.MakeObject<CCluster>();
    pCluster->m_strName = strName;
    doc.m_mapClusters.SetAt(strName, pCluster);
    CInference* pInference = doc.MakeObject<CInference>();
    pInference->m_strName = strName;
    pInference->m_listClusters.AddTail(strName);
    doc.m_mapInferences.SetAt(strName, pInference);
    return *pCluster;
}

void AddRule(CZenkorDoc& doc, CCluster& cluster, const std::string& strName,
             const std::string& strCondition, const std::string& strAction) {
    CRule* pRule = doc.MakeObject<CRule>();
    pRule->m_strName = strName;
    doc.ChangeKnowledgeBase([&](CKbChange& change) { change.SetCondition(*pRule, strCondition); });
    doc.ChangeKnowledgeBase([&](CKbChange& change) { change.SetAction(*pRule, strAction); });
    // Rules are keyed within their cluster, which lets "pest0_1" exist in both "pridect" and
    // "Confirm".
    cluster.m_mapRules.SetAt(strName, pRule);
}

std::string ElementName(int n) {
    return "element" + std::to_string(n);
}
// Unique only within an element: "property0" occurs under each of them, so a rule has to name the
// element too.
std::string PropertyName(int n) {
    return "property" + std::to_string(n);
}
std::string PestName(int n) {
    return "pest" + std::to_string(n);
}
std::string MaterialName(int n) {
    return "material" + std::to_string(n);
}
std::string MaterialCaption(int n) {
    return Numbered("مادة", n);
}
std::string AdviceCaption(int n) {
    return Numbered("نصيحة", n);
}

// The clause that tests one phenomenon.
std::string Clause(int nElement, int nProperty, int nValue) {
    return "@" + ElementName(nElement) + "." + PropertyName(nProperty) +
           "==" + Quoted(LargeKb::Phenomenon(nElement, nProperty, nValue));
}

}  // namespace

namespace LargeKb {

std::string ElementCaption(int nElement) {
    return Numbered("عنصر", nElement);
}
std::string PropertyCaption(int nElement, int nProperty) {
    // Reserves two numbers per element, even where there is one property: element 2 has 4 and 5,
    // element 3 has 6, and 7 stays unused.
    return Numbered("خاصية", nElement * 2 + nProperty);
}
std::string Phenomenon(int nElement, int nProperty, int nValue) {
    // Unique over the whole base: element 2, property 1, value 3 gives (2 * 2 + 1) * 5 + 3 = 28.
    return Numbered("ظاهرة", (nElement * 2 + nProperty) * kValuesPerProperty + nValue);
}
std::string PestCaption(int nPest) {
    return Numbered("آفة", nPest);
}

}  // namespace LargeKb

void BuildLargeKb(CZenkorDoc& doc, int nScale) {
    const int nElements = kElementsPerUnit * nScale;
    const int nPests = kPestsPerUnit * nScale;
    const int nMaterials = kMaterialsPerUnit * nScale;

    CConcept& disorders = AddConcept(doc, "disorders", Word("الآفات والأمراض"));
    CProperty& suspected =
        AddProperty(doc, disorders, "suspected", Word("الآفات المتوقعة"), "Multi-Value");
    CProperty& confirmed =
        AddProperty(doc, disorders, "confirmed", Word("الآفات المؤكدة"), "Multi-Value");
    for (int p = 0; p < nPests; ++p) {
        const std::string strPest = LargeKb::PestCaption(p);
        // The "pridect" and "Confirm" rules below assign these same captions.
        suspected.m_mapAllowedValues.SetAt(strPest, "");
        confirmed.m_mapAllowedValues.SetAt(strPest, "");
    }

    // The classifications the disease selection offers, children of "disorders".
    const int nClassifications = kClassificationsPerUnit * nScale;
    // Kept so that the pests, made much later, can be given their parent numbers.
    std::vector<std::uint32_t> listClassifications;
    for (int c = 0; c < nClassifications; ++c) {
        listClassifications.push_back(AddConcept(doc, "classification" + std::to_string(c),
                                                 Numbered("تصنيف", c), disorders.m_nNumber)
                                          .m_nNumber);
    }

    CConcept& plant = AddConcept(doc, "plant", Word("النبات"));
    CProperty& sowing = AddProperty(doc, plant, "sowing_date", Word("تاريخ الزراعة"), "date");
    sowing.m_strPrompt = Word("ما تاريخ زراعة البذور؟ (يوم/شهر/سنة)");
    sowing.m_listSources.AddTail("Prompt");
    AddProperty(doc, plant, "age", Word("عمر النبات بالأيام"), "real");
    // The condition reads the sowing date, whose source is "Prompt"; the action then derives the
    // age from it.
    AddRule(doc, AddCluster(doc, "CalculateAge"), "age", "@plant.sowing_date>=#1/1/2000#",
            "@plant.age=now-@plant.sowing_date;");

    for (int e = 0; e < nElements; ++e) {
        CConcept& element = AddConcept(doc, ElementName(e), LargeKb::ElementCaption(e));
        for (int p = 0; p < PropertiesOf(e); ++p) {
            CProperty& property = AddProperty(doc, element, PropertyName(p),
                                              LargeKb::PropertyCaption(e, p), "Multi-Value");
            for (int v = 0; v < kValuesPerProperty; ++v) {
                property.m_mapAllowedValues.SetAt(LargeKb::Phenomenon(e, p, v), "");
            }
            property.m_listSources.AddTail("User");
        }
    }

    // Each pest: two first symptoms predict it, two pairs confirm it, one or two
    // materials treat it, and one advice goes with it.
    CConcept& pesticide = AddConcept(doc, "Pesticide", Word("المواد المستخدمة في المكافحة"));
    AddProperty(doc, pesticide, "PesticiedsName", Word("المواد المختارة"), "Multi-Value");
    CConcept& advices = AddConcept(doc, "Advices", Word("النصائح"));
    AddProperty(doc, advices, "Value", Word("النصيحة"), "Multi-Value");
    AddProperty(doc, advices, "AssociatedDisorder", Word("الآفات المرتبطة بالنصيحة"),
                "Multi-Value");
    CConcept& spider = AddConcept(doc, "BeanSpider", Word("العنكبوت الأحمر"));
    CProperty& spiderTreated =
        AddProperty(doc, spider, "Treated_By", Word("المواد المعالجة"), "Multi-Value");
    for (int m = 0; m < nMaterials; ++m) {
        CConcept& material =
            AddConcept(doc, MaterialName(m), MaterialCaption(m), pesticide.m_nNumber);
        AddProperty(doc, material, "Concentration", Word("التركيز"), "string").m_strDefault =
            Numbered("سم3 لكل لتر ماء، أي 200 لتر ماء للفدان، المادة", m);
        AddProperty(doc, material, "Application_Method", Word("طريقة الاستخدام"), "string")
            .m_strDefault = Numbered("رش الأوراق في الصباح الباكر، فترة الأمان بالأيام", m % 21);
        AddProperty(doc, material, "Treat_Disorder", Word("الآفات التي تعالجها"), "Multi-Value");
        // BeanSpider lists all the materials as allowed values; the "Treated_By" of the generated
        // pests is created without such a list.
        spiderTreated.m_mapAllowedValues.SetAt(MaterialCaption(m), "");
    }

    CCluster& predict = AddCluster(doc, "pridect");
    CCluster& confirm = AddCluster(doc, "Confirm");
    CCluster& treatedBy = AddCluster(doc, "Treated_By");
    CCluster& treat = AddCluster(doc, "Treat");
    CCluster& recommend = AddCluster(doc, "Recommend");
    CCluster& recommendedWhen = AddCluster(doc, "IsRecommendedWhen");
    const int nShared = kSharedAdvicePerUnit * nScale;
    // A pest's own advice concerns it and its successor; a shared one every pest
    // of its residue class.
    for (int a = 0; a < nPests + nShared; ++a) {
        std::string strAction;
        if (a < nPests) {
            // The modulo closes the ring: with 2,500 pests, advice 2499 concerns pests 2499 and 0.
            for (int p : {a, (a + 1) % nPests}) {
                strAction += "@Advices.AssociatedDisorder=" + Quoted(LargeKb::PestCaption(p)) + ";";
            }
        } else {
            // With 2,500 pests and 100 shared pieces, advice 2505 concerns pests 5, 105, 205 and
            // so on, 25 in all.
            for (int p = a - nPests; p < nPests; p += nShared) {
                strAction += "@Advices.AssociatedDisorder=" + Quoted(LargeKb::PestCaption(p)) + ";";
            }
        }
        AddRule(doc, recommendedWhen, "advice" + std::to_string(a),
                "@Advices.Value==" + Quoted(AdviceCaption(a)), strAction);
    }
    // Gives the clause for one of a pest's four symptoms, nWhich 0 to 3. At scale 100, pest 3 with
    // nWhich 1 has element 7, property 4 % 1 = 0 and value (1 + 1) % 5 = 2, which is phenomenon
    // 72. Pest 503 arrives at the same clause, because 500 pests further the element wraps round
    // and the value moves by 250, a multiple of 5; so one symptom predicts five pests at that
    // scale.
    auto Symptom = [&](int nPest, int nWhich) {
        // Spread over every phenomenon: pest p uses elements p*k and its neighbours.
        const int e = (nPest * 2 + nWhich) % nElements;
        // Taken modulo the element's own property count, so that the clause never names a property
        // that was not created.
        const int p = (nPest + nWhich) % PropertiesOf(e);
        const int v = (nPest / 2 + nWhich) % kValuesPerProperty;
        return Clause(e, p, v);
    };
    for (int p = 0; p < nPests; ++p) {
        const std::string strPest = Quoted(LargeKb::PestCaption(p));
        // Pests are dealt out to the classifications in turn: with 700 of them, pest 700 joins
        // pest 0 under the first.
        CConcept& pest = AddConcept(doc, PestName(p), LargeKb::PestCaption(p),
                                    listClassifications[p % nClassifications]);
        AddProperty(doc, pest, "Treated_By", Word("المواد المعالجة"), "Multi-Value");
        const std::string strName = PestName(p);
        AddRule(doc, predict, strName + "_1", Symptom(p, 0),
                "@disorders.suspected=" + strPest + ";");
        AddRule(doc, predict, strName + "_2", Symptom(p, 1),
                "@disorders.suspected=" + strPest + ";");
        // Each pair joins a predicting symptom with one two elements further on, so a single
        // symptom can predict a pest but not confirm it.
        AddRule(doc, confirm, strName + "_1", Symptom(p, 0) + "&&" + Symptom(p, 2),
                "@disorders.confirmed=" + strPest + ";");
        AddRule(doc, confirm, strName + "_2", Symptom(p, 1) + "&&" + Symptom(p, 3),
                "@disorders.confirmed=" + strPest + ";");
        const std::string strConfirmed = "@disorders.confirmed==" + strPest;
        for (int k = 0; k < 1 + p % 2; ++k) {
            // Even pests get one material, odd ones two adjacent ones: pest 4 gets 12, pest 5 gets
            // 15 and 16. The modulo lets later pests reuse the first materials.
            const int m = (p * 3 + k) % nMaterials;
            AddRule(doc, treatedBy, strName + "_" + std::to_string(k), strConfirmed,
                    "@" + strName + ".Treated_By=" + Quoted(MaterialCaption(m)) + ";");
            // Carries the link the other way: once the pest's "Treated_By" holds the material, the
            // material records the pest it treats. It must quote the same caption as the rule
            // above, or the chain stops there.
            AddRule(doc, treat, strName + "_" + std::to_string(k),
                    "@" + strName + ".Treated_By==" + Quoted(MaterialCaption(m)),
                    "@" + MaterialName(m) + ".Treat_Disorder=" + strPest + ";");
        }
        // The shared number must match the residue classes used for "IsRecommendedWhen": at scale
        // 100, pest 205 gets advice 205 and 2505, and the rule for 2505 lists pest 205.
        AddRule(doc, recommend, strName, strConfirmed,
                "@Advices.Value=" + Quoted(AdviceCaption(p)) +
                    ";@Advices.Value=" + Quoted(AdviceCaption(nPests + p % nShared)) + ";");

        CImageOb* pImage = doc.MakeObject<CImageOb>();
        pImage->m_listStrings.AddTail("pest " + std::to_string(p) + ".GIF");
        // The key is the pest's name with "--" appended, not its caption.
        doc.m_mapImages.SetAt(strName + "--", pImage);
    }
}
