/*
 * Builds a small knowledge base of three pests and plays the diagnosis screen over it from a
 * script. The constructor describes the knowledge base, Load turns it into a document with a view,
 * prompt port and clock attached, and RunScreen queues the expected dialogs before it opens the
 * screen modally. Inside the script the Grower functions work the screen's controls as a user
 * would; Slot reads what the rules left in working memory. Texts stay in code page 1256
 * throughout, so tests compare them with the result of Ar.
 */
#include "DiagnosisFixture.h"

#include <gtest/gtest.h>

#include "common/DatePromptDlg.h"
#include "diagnosis/DiagnosisDlg.h"
#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "kb/Cp1256.h"
#include "kb/Value.h"
#include "kb/ValueList.h"

namespace {

constexpr int IDD_DIAGNOSIS = CDiagnosisDlg::IDD;
constexpr int IDD_DATE_PROMPT = CDatePromptDlg::IDD;
constexpr int IDC_DATE_TEXT = 1161;

}  // namespace

std::string Ar(std::string_view strUtf8) {
    return Cp1256::FromUtf8(strUtf8);
}

CDiagnosisFixture::CDiagnosisFixture() {
    Build();
}

CDiagnosisFixture::~CDiagnosisFixture() = default;

void CDiagnosisFixture::Build() {
    // Hands the property back so that a further field can be set in the same statement, as the
    // sowing date does with its prompt text.
    auto Caption = [](CProperty& property, const char* pszCaption) -> CProperty& {
        property.m_strCaption = Ar(pszCaption);
        return property;
    };
    CConcept& disorders = m_kb.Concept("disorders", Ar("الآفات"));
    Caption(m_kb.Property(disorders, "suspected", "Multi-Value"), "المتوقعة");
    Caption(m_kb.Property(disorders, "confirmed", "Multi-Value",
                          {Ar("الصدأ"), Ar("اللفحة"), Ar("العفن")}),
            "المؤكدة");
    // These captions must equal the allowed values of disorders.confirmed above, since the rules
    // conclude pests by caption while their slots and images go by name.
    for (const auto& [pszName, pszCaption] :
         {std::pair{"Rust", "الصدأ"}, {"Blight", "اللفحة"}, {"Mold", "العفن"}}) {
        CConcept& pest = m_kb.Concept(pszName, Ar(pszCaption));
        m_kb.Property(pest, "Treated_By", "Multi-Value");
    }
    // The materials, as captions of the spider's treatments (the screen clears
    // their slots through it).
    CConcept& spider = m_kb.Concept("BeanSpider");
    m_kb.Property(spider, "Treated_By", "Multi-Value", {Ar("الكبريت"), Ar("النحاس")});
    for (const auto& [pszName, pszCaption] :
         {std::pair{"Sulfur", "الكبريت"}, {"Copper", "النحاس"}}) {
        CConcept& material = m_kb.Concept(pszName, Ar(pszCaption));
        m_kb.Property(material, "Treat_Disorder", "Multi-Value");
    }
    CConcept& pesticide = m_kb.Concept("Pesticide", Ar("المواد"));
    m_kb.Property(pesticide, "PesticiedsName", "Multi-Value");
    CConcept& advices = m_kb.Concept("Advices", Ar("النصائح"));
    m_kb.Property(advices, "Value", "Multi-Value");

    CConcept& plant = m_kb.Concept("plant", Ar("النبات"));
    // The "Prompt" source is what lets a rule that needs the date ask the grower for it.
    Caption(m_kb.Property(plant, "sowing_date", "date", {}, {"Prompt"}), "تاريخ الزراعة")
        .m_strPrompt = Ar("ما تاريخ زراعة البذور؟");
    Caption(m_kb.Property(plant, "age", "real"), "العمر");

    CConcept& leaves = m_kb.Concept("leaves", Ar("الأوراق"));
    Caption(m_kb.Property(leaves, "spots", "Multi-Value", {Ar("بثرات"), Ar("بقع بنية"), Ar("ثقوب")},
                          {"Rule", "User"}),
            "البقع");
    // Single-valued; "string" so that no rule asks the grower for it.
    Caption(m_kb.Property(leaves, "colour", "string", {Ar("أخضر"), Ar("أصفر")}, {"User"}), "اللون");
    CConcept& weather = m_kb.Concept("weather", Ar("الطقس"));
    Caption(m_kb.Property(weather, "state", "Multi-Value", {Ar("رطب"), Ar("جاف")}, {"User"}),
            "الجو");
    CConcept& pods = m_kb.Concept("pods", Ar("القرون"));
    Caption(
        m_kb.Property(pods, "symptoms", "Multi-Value", {Ar("بقع غائرة"), Ar("عفن أبيض")}, {"User"}),
        "أعراض القرون");
    CConcept& roots = m_kb.Concept("roots", Ar("الجذور"));
    Caption(m_kb.Property(roots, "look", "Multi-Value", {Ar("عقد")}, {"Rule"}), "شكل الجذور");

    CCluster& age = m_kb.Cluster("CalculateAge");
    // Testing the date in the condition is what brings up the prompt. The age is only assigned
    // when a date from 2000 on has been given, so a cancelled prompt leaves it unset.
    m_kb.Rule(age, "age", "@plant.sowing_date>=#1/1/2000#", "@plant.age=now-@plant.sowing_date;");
    m_kb.Inference("CalculateAge", {"CalculateAge"});

    // Is and Conclude write the rule language: a condition such as @leaves.spots=="..." and an
    // action such as @disorders.suspected="...";. Only the value is converted, as the references
    // are plain ASCII.
    auto Is = [](const char* pszRef, const char* pszValue) {
        return std::string(pszRef) + "==\"" + Ar(pszValue) + "\"";
    };
    auto Conclude = [](const char* pszSlot, const char* pszValue) {
        return std::string(pszSlot) + "=\"" + Ar(pszValue) + "\";";
    };
    // One symptom is enough to expect a pest. The Confirm rules further down repeat that symptom
    // and add a second condition, so each pest can be expected without being confirmed.
    CCluster& predict = m_kb.Cluster("pridect");
    m_kb.Rule(predict, "rust", Is("@leaves.spots", "بثرات"),
              Conclude("@disorders.suspected", "الصدأ"));
    m_kb.Rule(predict, "blight", Is("@leaves.colour", "أصفر"),
              Conclude("@disorders.suspected", "اللفحة"));
    m_kb.Rule(predict, "mold", Is("@pods.symptoms", "بقع غائرة"),
              Conclude("@disorders.suspected", "العفن"));
    m_kb.Inference("pridect", {"pridect"});

    CCluster& confirm = m_kb.Cluster("Confirm");
    m_kb.Rule(confirm, "rust", Is("@leaves.spots", "بثرات") + "&&" + Is("@weather.state", "رطب"),
              Conclude("@disorders.confirmed", "الصدأ"));
    // The second condition is another value of leaves.spots, the property that also decides the
    // rust; the other two pests take theirs from the weather.
    m_kb.Rule(confirm, "blight",
              Is("@leaves.colour", "أصفر") + "&&" + Is("@leaves.spots", "بقع بنية"),
              Conclude("@disorders.confirmed", "اللفحة"));
    m_kb.Rule(confirm, "mold",
              Is("@pods.symptoms", "بقع غائرة") + "&&" + Is("@weather.state", "جاف"),
              Conclude("@disorders.confirmed", "العفن"));
    m_kb.Inference("Confirm", {"Confirm"});

    CCluster& treatedBy = m_kb.Cluster("Treated_By");
    m_kb.Rule(treatedBy, "rust", Is("@disorders.confirmed", "الصدأ"),
              Conclude("@Rust.Treated_By", "الكبريت"));
    // The pests are deliberately unequal: rust has a material, the reverse Treat rule and an
    // advice, mold has a material only, and blight has none of these.
    m_kb.Rule(treatedBy, "mold", Is("@disorders.confirmed", "العفن"),
              Conclude("@Mold.Treated_By", "النحاس"));
    m_kb.Inference("Treated_By", {"Treated_By"});
    CCluster& treat = m_kb.Cluster("Treat");
    m_kb.Rule(treat, "sulfur", Is("@Rust.Treated_By", "الكبريت"),
              Conclude("@Sulfur.Treat_Disorder", "الصدأ"));
    m_kb.Inference("Treat", {"Treat"});
    CCluster& recommend = m_kb.Cluster("Recommend");
    m_kb.Rule(recommend, "rust", Is("@disorders.confirmed", "الصدأ"),
              Conclude("@Advices.Value", "قلل الرطوبة"));
    m_kb.Inference("Recommend", {"Recommend"});

    // Rust has two pictures, mold one and blight none, which covers the cases a picture display
    // has to handle.
    m_kb.Image("Rust", {"Rust 1.GIF", "Rust 2.GIF"});
    m_kb.Image("Mold", {"Mold 1.GIF"});
}

CZenkorDoc& CDiagnosisFixture::Load() {
    m_pDoc = m_kb.Load();
    // The path lies in the fixture's own directory, so whatever is looked up next to the knowledge
    // base is looked up there.
    m_pDoc->SetPathName((m_dir.Path() / "Fulbex.KB").string());
    m_view.SetPromptPort(&m_promptPort);
    m_view.SetClock(&m_clock);
    // Attached once its port and clock are set, so no inference can run through a view that lacks
    // them.
    m_pDoc->AddView(&m_view);
    return *m_pDoc;
}

void CDiagnosisFixture::ExpectSowingDate(const std::string& strDate) {
    // The date is captured by value because the script runs later, when the prompt opens. An empty
    // date means the grower leaves the prompt with Escape.
    m_backend.Expect(IDD_DATE_PROMPT, [strDate](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1099), Ar("ما تاريخ زراعة البذور؟"));
        if (strDate.empty()) {
            dlg.UserPressEscape();
            return;
        }
        dlg.GetEdit(IDC_DATE_TEXT).UserType(strDate);
        dlg.UserPressEnter();
    });
}

std::string CDiagnosisFixture::SownDaysAgo(int nAge) {
    // Counts back from 31 October 2026, so the age equals nAge only while the fixture's clock
    // stands on that day. For 30 the result is "1/10/2026", without leading zeros.
    const CCivilDate sown = DateOfDayNumber(DayNumber(2026, 10, 31) - nAge);
    return std::to_string(sown.nDay) + "/" + std::to_string(sown.nMonth) + "/" +
           std::to_string(sown.nYear);
}

void CDiagnosisFixture::RunScreen(const std::string& strDate,
                                  std::function<void(CDiagnosisDlg&)> script, EPending nPending) {
    // Loads only when no document exists yet, so a test may call Load first and prepare working
    // memory, and a second run continues with the same document.
    if (m_pDoc == nullptr) {
        Load();
    }
    ExpectSowingDate(strDate);
    // The dialog is known by its template ID, which makes the cast to CDiagnosisDlg valid. The
    // script may close the screen itself; otherwise it is closed here, since DoModal would not
    // return.
    m_backend.Expect(IDD_DIAGNOSIS, [script](CDialog& dlg) {
        script(static_cast<CDiagnosisDlg&>(dlg));
        // "خــروج" leaves without asking about the symptoms recorded.
        if (!dlg.IsEnded()) {
            dlg.GetButton(1100).UserClick();
        }
    });
    CDiagnosisDlg dlg;
    dlg.SetDocuments(m_pDoc.get(), nullptr);
    dlg.DoModal();
    // A dialog that was expected but did not open would pass unnoticed without this count. Callers
    // that foresee one staying closed pass the other value.
    if (nPending == EPending::MustOpen) {
        EXPECT_EQ(m_backend.PendingCount(), 0) << "an expected dialog did not open";
    }
}

std::optional<std::vector<std::string>> CDiagnosisFixture::Slot(std::string_view strKey) const {
    // No slot gives nullopt and a slot without values gives an empty list, so a test can tell a
    // cleared slot from an emptied one. The texts are returned as stored, not as UTF-8.
    const CValueList* pSlot = FindSlot(*m_pDoc, strKey);
    if (pSlot == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> listValues;
    for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
        listValues.push_back(pSlot->GetValue(n)->GetText());
    }
    return listValues;
}

namespace Grower {

std::vector<std::string> Items(const CListBox& list) {
    return list.GetItems();
}

std::string Selected(const CListBox& list) {
    return list.GetCurSel() == LB_ERR ? "<none>" : list.GetText(list.GetCurSel());
}

// Looks for an exact match and returns false when the item is not listed, so a test can also use
// it to show that something is not offered.
bool Select(CListBox& list, const std::string& strItem) {
    for (int n = 0; n < list.GetCount(); ++n) {
        if (list.GetText(n) == strItem) {
            return list.UserSelect(n);
        }
    }
    return false;
}

bool Choose(CDiagnosisDlg& dlg, const std::string& strElement, const std::string& strProperty,
            const std::string& strValue) {
    // Goes in the order of the screen, element, property, then phenomenon, and stops at the first
    // one that is not listed. The phenomena are read only after both selections, when the list
    // belongs to them.
    if (!Select(dlg.m_wndElements, strElement) || !Select(dlg.m_wndProperties, strProperty)) {
        return false;
    }
    for (int n = 0; n < dlg.m_wndPhenomena.GetCount(); ++n) {
        if (dlg.m_wndPhenomena.GetText(n) == strValue) {
            return dlg.m_wndPhenomena.UserDoubleClick(n);
        }
    }
    return false;
}

std::vector<std::array<std::string, 3>> Rows(const CMSFlexGrid& grid) {
    std::vector<std::array<std::string, 3>> listRows;
    // Row 0 is not a recorded symptom, so reading starts at 1 and a grid with that row alone gives
    // an empty list.
    for (long nRow = 1; nRow < grid.GetRows(); ++nRow) {
        listRows.push_back({grid.GetTextMatrix(nRow, 0), grid.GetTextMatrix(nRow, 1),
                            grid.GetTextMatrix(nRow, 2)});
    }
    return listRows;
}

// Takes the grid's own row number: the first entry returned by Rows is row 1 here. The cell is
// clicked first because the button acts on the current row.
void DeleteRow(CDiagnosisDlg& dlg, long nRow) {
    EXPECT_TRUE(dlg.m_wndSymptoms.UserClickCell(nRow, 2));
    EXPECT_TRUE(dlg.GetButton(1101).UserClick());
}

}  // namespace Grower
