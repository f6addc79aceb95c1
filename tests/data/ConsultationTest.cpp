// Whole consultations of the sample knowledge base on the real engine, step by step as
// the diagnosis and treatment screens drive it: the age prompt answered, symptoms
// recorded, expected and confirmed pests, the symptoms the confirmation phase offers,
// materials, advice and the pests an advice concerns.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "KbSourceArchive.h"
#include "KbSourceReader.h"
#include "engine/Engine.h"
#include "engine/InterpreterView.h"
#include "engine/QueuedPromptPort.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/StringList.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

namespace {

using Texts = std::vector<std::string>;

// Slot values, captions and rule texts in the document are in code page 1256, while the literals
// in this file are UTF-8. A text going into the engine passes through here and Slot converts the
// other way; a UTF-8 text passed straight in would match no rule.
std::string Cp(const std::string& strUtf8) {
    return Cp1256::FromUtf8(strUtf8);
}

// Takes its list by value, so the caller's order is kept. Both sides of a comparison go through it
// where the order in which rules add values is not part of what is tested.
Texts Sorted(Texts list) {
    std::sort(list.begin(), list.end());
    return list;
}

// A test calls the steps in the order of the screens: OpenDiagnosis, Choose for the symptoms,
// StartConfirmation, Choose again, then TreatmentTable. They share one document whose working
// memory carries the conclusions from step to step, and m_bConfirming decides which rules a choice
// runs.
class Consultation : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string strText;
        std::vector<CSourceError> listErrors;
        CKbSource source;
        CZenkorDoc built;
        // Each reader needs the result of the one before, so the chain stops at the first failure.
        ASSERT_TRUE(ReadSourceFile(FULBEX_SAMPLE_SOURCE, strText, listErrors) &&
                    ReadKbSource(strText, FULBEX_SAMPLE_SOURCE, source, listErrors) &&
                    BuildKbDocument(source, built, listErrors));
        // Through the stored bytes, so that the rules fire in the file's order.
        ASSERT_TRUE(m_doc.OpenFromBytes(built.StoreToBytes(), "Fulbex.KB"));
        // The engine evaluates through the document's first view, so the view must be attached
        // before any inference runs.
        m_doc.AddView(&m_view);
        m_view.SetPromptPort(&m_port);
        m_view.SetClock(&m_clock);
        // Every prompt is noted as "concept.property", for example "plant.sowing_date", which lets
        // a test prove that nothing else was asked.
        m_port.SetRecorder([this](const CQueuedPromptPort::CRecord& record) {
            m_listPrompts.push_back(record.strConcept + "." + record.strProperty);
        });
    }
    // Members are destroyed in reverse order, m_view before m_doc, so the view is taken off the
    // document while both still exist.
    void TearDown() override { m_doc.RemoveView(&m_view); }

    // The diagnosis screen opening: new working memory, caption index, age.
    void OpenDiagnosis(const char* pszSowingDate) {
        m_doc.NewWorkingMemory();
        m_doc.BuildCaptionIndex();
        // The answer is queued before the inference starts, because the prompt comes up inside
        // RunInference. A null date stands for a grower who cancels the prompt.
        if (pszSowingDate)
            m_port.QueueAnswer(pszSowingDate);
        else
            m_port.QueueCancel();
        RunInference(m_doc, "CalculateAge");
    }

    // Gives the slot's values as UTF-8 in the order they are held. A slot that does not exist and
    // one without values both give an empty list, so a test cannot tell them apart here.
    Texts Slot(const std::string& strConcept, const std::string& strProperty) {
        Texts list;
        if (const CValueList* pSlot = FindSlot(m_doc, strConcept + "-" + strProperty))
            for (std::size_t i = 0; i < pSlot->GetSize(); ++i)
                list.push_back(Cp1256::ToUtf8(pSlot->GetValue(i)->GetText()));
        return list;
    }

    // A double-click on a phenomenon, then the phase's re-evaluation.
    void Choose(const char* pszConcept, const char* pszProperty, const std::string& strValue) {
        // Adds to what is already recorded: two calls for the same property leave both values in
        // place, as the blight test does with two kinds of spots.
        AssignValue(m_doc, pszConcept, pszProperty, Cp(strValue));
        Reevaluate();
    }
    void Forget(const char* pszConcept, const char* pszProperty, const std::string& strValue) {
        RemoveValue(m_doc, pszConcept, pszProperty, Cp(strValue));
        // A slot left without any value is cleared as a whole before the rules run again; one that
        // still holds another symptom is left alone.
        if (const CValueList* pSlot = FindSlot(m_doc, std::string(pszConcept) + "-" + pszProperty);
            pSlot && pSlot->GetSize() == 0)
            RemoveValues(m_doc, pszConcept, pszProperty);
        Reevaluate();
    }
    void Reevaluate() {
        // The phase's old conclusions go first, since the rules only add: without this a pest
        // would stay listed after its symptom was taken back. Only the current phase's slot is
        // cleared, so the expected pests survive while confirming. The inference names must match
        // the knowledge base letter for letter, "pridect" included.
        const char* pszSlot = m_bConfirming ? "confirmed" : "suspected";
        RemoveValues(m_doc, "disorders", pszSlot);
        RunInference(m_doc, m_bConfirming ? "Confirm" : "pridect");
    }

    // "الأمراض المؤكدة": what the confirmation rules of the expected pests still test,
    // as element -> property -> values.
    std::map<std::string, std::map<std::string, Texts>> StartConfirmation() {
        // What an earlier confirmation collected is dropped, then the Confirm conditions of each
        // expected pest add to the same map. The pests must therefore have been concluded before
        // this is called.
        m_doc.ClearAskable();
        for (const std::string& strPest : Slot("disorders", "suspected"))
            CollectConditionValues(m_doc, "Confirm", Cp(strPest));
        RemoveValues(m_doc, "disorders", "confirmed");
        // From here on Choose and Forget run "Confirm" instead of "pridect". No inference runs in
        // this method, so confirmed stays empty until the next choice.
        m_bConfirming = true;
        std::map<std::string, std::map<std::string, Texts>> offered;
        for (const auto& [strConcept, pObject] : m_doc.m_mapAskable) {
            const auto* pConcept = static_cast<const CConcept*>(pObject);
            for (const auto& [strProperty, pPropObject] : pConcept->m_mapProperties) {
                Texts& values = offered[strConcept][strProperty];
                // The offered value is the map's key; the text mapped to it is not used. Sorting
                // afterwards makes the lists comparable whatever order the map yields.
                for (const auto& [strValue, strText] :
                     static_cast<const CProperty*>(pPropObject)->m_mapAllowedValues)
                    values.push_back(Cp1256::ToUtf8(strValue));
                values = Sorted(values);
            }
        }
        return offered;
    }

    // "جدول العلاج" before the treatment screens open.
    void TreatmentTable() {
        for (const char* pszSlot : {"Treated_By", "Treat_Disorder"}) {
            // Pests and materials carry these slots under their own concepts, so every concept is
            // cleared rather than a fixed list. Results of an earlier table would otherwise mix
            // with the new ones.
            for (const auto& [strKey, pObject] : m_doc.m_mapConcepts)
                RemoveValues(m_doc, strKey, pszSlot);
        }
        RemoveValues(m_doc, "Pesticide", "PesticiedsName");
        RemoveValues(m_doc, "Advices", "Value");
        // The order matters: Treat works back from material to pest and needs the materials that
        // Treated_By has just assigned. The diagnosis fixture's small knowledge base shows the
        // link, where the Treat rule tests Rust.Treated_By.
        RunInference(m_doc, "Treated_By");
        RunInference(m_doc, "Treat");
        RunInference(m_doc, "Recommend");
    }

    // The treatment programme's choice of an advice.
    Texts PestsOfAdvice(const std::string& strAdvice) {
        // Puts one advice in place of the whole recommended list, so a test must read
        // Advices.Value before calling this. AssociatedDisorder is cleared too, or the pests of
        // the previously chosen advice would be counted again.
        RemoveValues(m_doc, "Advices", "Value");
        RemoveValues(m_doc, "Advices", "AssociatedDisorder");
        AssignValue(m_doc, "Advices", "Value", Cp(strAdvice));
        RunInference(m_doc, "IsRecommendedWhen");
        // The rules name the pests an advice concerns in general; only those confirmed in this
        // case are kept.
        Texts confirmed = Slot("disorders", "confirmed"), concerned;
        for (const std::string& str : Slot("Advices", "AssociatedDisorder"))
            if (std::find(confirmed.begin(), confirmed.end(), str) != confirmed.end())
                concerned.push_back(str);
        return Sorted(concerned);
    }

    // Doses and methods of use are read as default values of the material's properties, not as
    // slots, so they are available without any inference.
    std::string Default(const char* pszConcept, const char* pszProperty) {
        return Cp1256::ToUtf8(GetDefaultValue(m_doc, pszConcept, pszProperty));
    }

    CZenkorDoc m_doc;
    CInterpreterView m_view;
    CQueuedPromptPort m_port;
    // A fixed day keeps the ages the same whenever the tests run: sowing dates are counted up to
    // 18 December 2026.
    CFixedClock m_clock{CDateTime{2026, 12, 18, 10, 30, 0}};
    Texts m_listPrompts;
    // Set by StartConfirmation and not reset by OpenDiagnosis. Each test starts with false because
    // it gets a fixture of its own; a test that opens several cases must reset it.
    bool m_bConfirming = false;
};

TEST_F(Consultation, RustWithFourAlternativeMaterials) {
    OpenDiagnosis("19/10/2026");
    // From 19 October to 18 December is 12 + 30 + 18 = 60 days, held as text with two decimals.
    EXPECT_EQ(Slot("plant", "age"), Texts{"60.00"});

    Choose("leaves", "spots", "بثرات صغيرة بنية محمرة");
    EXPECT_EQ(Slot("disorders", "suspected"), Texts{"الصدأ"});

    const auto offered = StartConfirmation();
    EXPECT_EQ(offered.at("leaves").at("check"),
              Texts{"بالعدسة بثرات تنفجر عن جراثيم بنية محمرة"});
    EXPECT_EQ(offered.at("leaves").at("coating"), Texts{"مسحوق بني يلوث اليد عند اللمس"});
    EXPECT_EQ(offered.at("pods").at("symptoms"), Texts{"بثرات بنية محمرة على القرون"});
    EXPECT_FALSE(offered.count("weather")) << "a condition alone confirms nothing";
    EXPECT_FALSE(offered.at("leaves").count("spots")) << "an answered symptom is offered again";
    EXPECT_TRUE(Slot("disorders", "confirmed").empty());

    // The spots recorded in the first phase still count. With the coating that makes two symptoms,
    // which is not enough; the check with the lens is the third and confirms the rust.
    Choose("leaves", "coating", "مسحوق بني يلوث اليد عند اللمس");
    EXPECT_TRUE(Slot("disorders", "confirmed").empty()) << "two symptoms are not a sign";
    Choose("leaves", "check", "بالعدسة بثرات تنفجر عن جراثيم بنية محمرة");
    EXPECT_EQ(Slot("disorders", "confirmed"), Texts{"الصدأ"});

    TreatmentTable();
    EXPECT_EQ(Sorted(Slot("Rust", "Treated_By")),
              Sorted({"مانكوزيب 80% WP", "كبريت ميكروني 80% WG", "تيبوكونازول 25% EW",
                      "أزوكسيستروبين 25% SC"}));
    EXPECT_EQ(Slot("Mancozeb", "Treat_Disorder"), Texts{"الصدأ"});
    EXPECT_EQ(Slot("Tebuconazole", "Treat_Disorder"), Texts{"الصدأ"});
    const Texts advice = Slot("Advices", "Value");
    for (const char* psz : {"تجنب الري بالرش وتقليل رطوبة المجموع الخضري",
                            "مراعاة فترة الأمان المكتوبة لكل مادة بين آخر معاملة والجمع، فالقرون "
                            "الخضراء تجمع كل بضعة أيام، وما زادت فترة أمانه على 3 أيام لا يستخدم "
                            "بعد بدء الجمع"})
        EXPECT_NE(std::find(advice.begin(), advice.end(), psz), advice.end()) << psz;
    // rfind with position 0 can only match at the start, so this asks whether an advice begins
    // with the phrase.
    EXPECT_TRUE(std::any_of(advice.begin(), advice.end(), [](const std::string& str) {
        return str.rfind("للسلامة عند الرش", 0) == 0;
    })) << "a sprayed pest is told how to spray safely";
    // The figures agree with each other: 2.5 g per litre in 200 litres is 500 g per feddan; a 24th
    // of that is about 21 g per qirat, and 500 g on 0.42 hectare is about 1.19 kg per hectare.
    EXPECT_EQ(Default("Mancozeb", "Concentration"),
              "2.5 جم لكل لتر ماء، أي 500 جم في 200 لتر ماء للفدان (21 جم للقيراط، 1.19 كجم "
              "للهكتار)");
    // Long waiting period, and not for the export trade.
    EXPECT_NE(Default("Mancozeb", "Application_Method").find("لا تستخدم بعد بدء الجمع"),
              std::string::npos);
    EXPECT_NE(Default("Mancozeb", "Application_Method").find("الاتحاد الأوروبي"), std::string::npos);
    EXPECT_NE(Default("Mancozeb", "Application_Method").find("FRAC M03"), std::string::npos);
    EXPECT_NE(Default("Mancozeb", "Application_Method").find("فترة الأمان 7 أيام"),
              std::string::npos);
    // Comes after the checks on the advice list because it replaces that list.
    EXPECT_EQ(PestsOfAdvice("زيادة المسافة بين النباتات لتحسين التهوية"), Texts{"الصدأ"});

    EXPECT_EQ(m_listPrompts, Texts{"plant.sowing_date"}) << "only the sowing date is asked";
}

TEST_F(Consultation, YoungPlantWithZincDeficiencyAndOneMaterial) {
    OpenDiagnosis("18/11/2026");
    // From 18 November to 18 December is 12 + 18 = 30 days.
    EXPECT_EQ(Slot("plant", "age"), Texts{"30.00"});

    Choose("leaves", "color", "اصفرار بين العروق مع صغر حجم الأوراق");
    EXPECT_EQ(Slot("disorders", "suspected"), Texts{"نقص الزنك"});
    const auto offered = StartConfirmation();
    EXPECT_EQ(offered.at("soil").at("check"), Texts{"تحليل الأوراق أو التربة يبين نقص الزنك"});

    Choose("soil", "check", "تحليل الأوراق أو التربة يبين نقص الزنك");
    EXPECT_EQ(Slot("disorders", "confirmed"), Texts{"نقص الزنك"});

    TreatmentTable();
    EXPECT_EQ(Slot("ZincDeficiency", "Treated_By"), Texts{"زنك مخلبي Zn-EDTA 15%"});
    EXPECT_EQ(Slot("ChelatedZinc", "Treat_Disorder"), Texts{"نقص الزنك"});
    // Compared as a whole list, so a second advice for this pest would fail the test as well.
    EXPECT_EQ(Slot("Advices", "Value"), Texts{"تحليل التربة وضبط برنامج التسميد"});
    EXPECT_EQ(Default("ChelatedZinc", "Application_Method"),
              "رش ورقي في الصباح الباكر مرتين بينهما 10 إلى 15 يوماً. سماد لا تلزمه فترة أمان، "
              "ويغسل المحصول قبل التسويق.");
    EXPECT_EQ(m_listPrompts.size(), 1u);
}

TEST_F(Consultation, SpiderMiteAndAphidsShareMaterialsAndAdvice) {
    OpenDiagnosis("1/10/2026");
    Choose("leaves", "spots", "نقط صفراء دقيقة متجمعة");
    Choose("leaves", "pests", "حشرات صغيرة خضراء أو سوداء في مستعمرات");
    EXPECT_EQ(Sorted(Slot("disorders", "suspected")), Sorted({"العنكبوت الأحمر", "حشرات المن"}));

    StartConfirmation();
    Choose("leaves", "check", "بالعدسة أكاروسات ببقعتين داكنتين ونسيج حريري");
    EXPECT_EQ(Slot("disorders", "confirmed"), Texts{"العنكبوت الأحمر"});
    // A second value of the same property joins the first, so confirming the aphids does not take
    // the spider mite away.
    Choose("leaves", "check", "جلود انسلاخ بيضاء للمن على الأوراق وتحتها");
    EXPECT_EQ(Sorted(Slot("disorders", "confirmed")), Sorted({"العنكبوت الأحمر", "حشرات المن"}));

    TreatmentTable();
    EXPECT_EQ(Sorted(Slot("BeanSpider", "Treated_By")),
              Sorted({"أبامكتين 1.8% EC", "هكسيثيازوكس 5% EC", "سبيروميسيفين 24% SC"}));
    EXPECT_EQ(Sorted(Slot("Aphids", "Treated_By")),
              Sorted({"أسيتامبريد 20% SP", "فلونيكاميد 50% WG", "زيت معدني صيفي 95% EC"}));
    EXPECT_EQ(Slot("MineralOil", "Treat_Disorder"), Texts{"حشرات المن"});
    // Advice the two share is recommended once.
    const std::string strWeeds = "إزالة الحشائش داخل الحقل وحوله لأنها عائل للآفات والفيروسات";
    const Texts advice = Slot("Advices", "Value");
    // Both pests lead to this advice, yet the slot holds it a single time; a plain search would
    // not notice a duplicate.
    EXPECT_EQ(std::count(advice.begin(), advice.end(), strWeeds), 1);
    EXPECT_EQ(PestsOfAdvice(strWeeds), Sorted({"العنكبوت الأحمر", "حشرات المن"}));
    // The second call starts from cleared slots, so the aphids found for the shared advice do not
    // carry over.
    EXPECT_EQ(PestsOfAdvice("تجنب تعطيش النباتات لأن الجفاف يشجع العنكبوت الأحمر"),
              Texts{"العنكبوت الأحمر"});
}

TEST_F(Consultation, BothBlightsAreTreatedWithOneCopperProductOfTheGrowersChoice) {
    OpenDiagnosis("1/10/2026");
    Choose("leaves", "spots", "بقع مائية تتحول إلى بنية بحافة صفراء");
    Choose("leaves", "spots", "بقع مائية صغيرة محاطة بهالة صفراء واسعة");
    StartConfirmation();
    Choose("leaves", "check", "إفراز بكتيري أصفر لزج على البقع صباحاً");
    Choose("leaves", "check", "إفراز كريمي على البقع واصفرار أوراق القمة");
    EXPECT_EQ(Sorted(Slot("disorders", "confirmed")),
              Sorted({"اللفحة البكتيرية العادية", "لفحة الهالة"}));
    TreatmentTable();
    // The same two alternatives for both: one choice on the alternatives screen treats both.
    const Texts copper = Sorted({"هيدروكسيد النحاس 77% WP", "أوكسي كلورور النحاس 50% WP"});
    // Equal lists for both pests are what allow one product to serve both; the reverse slot of the
    // copper hydroxide below must then name the two blights.
    EXPECT_EQ(Sorted(Slot("CommonBlight", "Treated_By")), copper);
    EXPECT_EQ(Sorted(Slot("HaloBlight", "Treated_By")), copper);
    EXPECT_EQ(Sorted(Slot("CopperHydroxide", "Treat_Disorder")),
              Sorted({"اللفحة البكتيرية العادية", "لفحة الهالة"}));
    EXPECT_EQ(PestsOfAdvice("استخدام مستحضر نحاسي واحد فقط عند الإصابة بأكثر من مرض بكتيري "
                            "وعدم خلط مركبات النحاس"),
              Sorted({"اللفحة البكتيرية العادية", "لفحة الهالة"}));
}

TEST_F(Consultation, RemovingTheLastSymptomTakesThePestAway) {
    OpenDiagnosis("1/10/2026");
    Choose("roots", "appearance", "عقد وانتفاخات على الجذور");
    EXPECT_EQ(Slot("disorders", "suspected"), Texts{"نيماتودا تعقد الجذور"});
    // Forget clears the suspected pests before it runs the rules again, and with no symptom left
    // none of them comes back.
    Forget("roots", "appearance", "عقد وانتفاخات على الجذور");
    EXPECT_TRUE(Slot("disorders", "suspected").empty());
}

TEST_F(Consultation, CancelledDateAsksNothingElseWhileSymptomsChange) {
    OpenDiagnosis(nullptr);
    // A cancelled prompt leaves the age without a value. The later inferences must neither ask for
    // the date again nor fail to reach a conclusion, which the single recorded prompt at the end
    // proves.
    EXPECT_TRUE(Slot("plant", "age").empty());
    Choose("leaves", "coating", "مسحوق أبيض دقيقي");
    EXPECT_EQ(Slot("disorders", "suspected"), Texts{"البياض الدقيقي"});
    StartConfirmation();
    Choose("leaves", "check", "بالعدسة خيوط فطرية بيضاء وتحتها نسيج مصفر");
    EXPECT_EQ(Slot("disorders", "confirmed"), Texts{"البياض الدقيقي"});
    EXPECT_EQ(m_listPrompts, Texts{"plant.sowing_date"});
}

TEST_F(Consultation, EveryPestCanBeExpectedConfirmedAndTreated) {
    // Each pest's first confirmation rule, chosen symptom by symptom from a fresh case.
    const CConcept* pDisorders = nullptr;
    ASSERT_TRUE(m_doc.m_mapConcepts.Lookup("disorders", pDisorders));
    const CProperty* pConfirmed = nullptr;
    ASSERT_TRUE(pDisorders->m_mapProperties.Lookup("confirmed", pConfirmed));
    std::size_t nPests = 0;
    // The allowed values of disorders.confirmed serve as the list of pests. They are already in
    // code page 1256, so they go to Lookup and into the rule search without Cp.
    for (const auto& [strCaption, strText] : pConfirmed->m_mapAllowedValues) {
        OpenDiagnosis("1/9/2026");
        // The previous pest's round ended in the confirming phase, and opening a new case does not
        // change that.
        m_bConfirming = false;
        m_doc.BuildCaptionIndex();
        const CConcept* pPest = nullptr;
        ASSERT_TRUE(m_doc.m_mapByCaption.Lookup(strCaption, pPest));
        // The symptoms of one Confirm rule for this pest, from its condition.
        const CObject* pConfirmCluster = nullptr;
        ASSERT_TRUE(m_doc.m_mapClusters.Lookup("Confirm", pConfirmCluster));
        std::string strCondition;
        for (const auto& [strRule, pRuleObject] :
             static_cast<const CCluster*>(pConfirmCluster)->m_mapRules) {
            const auto* pRule = static_cast<const CRule*>(pRuleObject);
            // The quotes are part of the search, so a caption that is only a piece of a longer one
            // does not match that pest's rule.
            if (pRule->GetAction().find("\"" + strCaption + "\"") != std::string::npos) {
                strCondition = pRule->GetCondition();
                break;
            }
        }
        // Without a condition the loop below would record nothing, and the failure would then show
        // up as a pest that is not expected.
        ASSERT_FALSE(strCondition.empty()) << Cp1256::ToUtf8(strCaption);
        // @c.p=="v"&&@c.p=="v": record each symptom in working memory.
        for (std::size_t nAt = strCondition.find('@'); nAt != std::string::npos;
             nAt = strCondition.find('@', nAt + 1)) {
            // For @leaves.spots=="rust" the '@' is at 0, the dot at 7, the "==" at 13 and the
            // closing quote at 20. That gives "leaves" from 1, "spots" from 8 and, past the three
            // characters of ==", the four letters of "rust" from 16.
            const std::size_t nDot = strCondition.find('.', nAt);
            const std::size_t nEq = strCondition.find("==\"", nDot);
            const std::size_t nEnd = strCondition.find('"', nEq + 3);
            // Assigned directly instead of through Choose, so the rules run once, after all
            // symptoms of the condition are recorded.
            AssignValue(m_doc, strCondition.substr(nAt + 1, nDot - nAt - 1),
                        strCondition.substr(nDot + 1, nEq - nDot - 1),
                        strCondition.substr(nEq + 3, nEnd - nEq - 3));
        }
        Reevaluate();
        const Texts suspected = Slot("disorders", "suspected");
        EXPECT_NE(std::find(suspected.begin(), suspected.end(), Cp1256::ToUtf8(strCaption)),
                  suspected.end())
            << Cp1256::ToUtf8(strCaption) << " is not expected from its own symptoms";
        // The phase is switched by hand: the list of offered symptoms is not needed, as the whole
        // condition is already in working memory.
        m_bConfirming = true;
        Reevaluate();
        const Texts confirmed = Slot("disorders", "confirmed");
        EXPECT_NE(std::find(confirmed.begin(), confirmed.end(), Cp1256::ToUtf8(strCaption)),
                  confirmed.end())
            << Cp1256::ToUtf8(strCaption) << " is not confirmed";
        TreatmentTable();
        // Nothing treats a virus or a weather damage: the advice says so instead.
        const Texts advice = Slot("Advices", "Value");
        EXPECT_FALSE(advice.empty()) << pPest->m_strName;
        // Slots are keyed by the concept's name, not by its caption, hence the lookup of pPest
        // above.
        if (Slot(pPest->m_strName, "Treated_By").empty()) {
            EXPECT_TRUE(std::any_of(advice.begin(), advice.end(), [](const std::string& str) {
                return str.rfind("لا علاج", 0) == 0;
            })) << pPest->m_strName << " has no material and no advice that says nothing cures it";
        }
        // Treated_By lists materials by caption. Each is looked up to get its concept's name,
        // whose Treat_Disorder must lead back to the pest.
        for (const std::string& strMaterial : Slot(pPest->m_strName, "Treated_By")) {
            const CConcept* pMaterial = nullptr;
            ASSERT_TRUE(m_doc.m_mapByCaption.Lookup(Cp(strMaterial), pMaterial)) << strMaterial;
            const Texts treats = Slot(pMaterial->m_strName, "Treat_Disorder");
            EXPECT_NE(std::find(treats.begin(), treats.end(), Cp1256::ToUtf8(strCaption)),
                      treats.end())
                << strMaterial << " does not say it treats " << Cp1256::ToUtf8(strCaption);
        }
        ++nPests;
    }
    // Guards against a loop that passes because the list of pests is empty or has shrunk.
    EXPECT_GE(nPests, 50u);
    EXPECT_EQ(m_listPrompts.size(), nPests) << "one sowing-date question per case, nothing else";
}

}  // namespace
