/*
 * Gathers what a treatment printout shows from working memory and the knowledge base, then renders
 * it as an HTML page. BuildTreatmentReport fills a plain structure in a fixed order: dates,
 * symptoms and confirmed pests first, then the materials with the confirmed pests they treat, and
 * last the advice, which needs an inference run per text. That last step overwrites two slots, so
 * guards copy them beforehand and write them back. TreatmentReportHtml works from the structure
 * alone and never touches the document. The fixed Arabic texts pass through Literal, so that they
 * share the Windows-1256 encoding of the knowledge base texts they are joined to.
 */
#include "treatment/TreatmentReport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "common/HtmlText.h"
#include "engine/Action.h"
#include "engine/Calendar.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Notation.h"
#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/Cp1256.h"
#include "kb/Property.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"
#include "treatment/TreatmentSlots.h"

namespace {

// Our own texts, written once in UTF-8.
const std::string& Literal(const char* pszUtf8) {
    // Keyed by the pointer, not by the text, so callers must pass string literals or constants,
    // whose address lasts as long as the program. A buffer refilled at the same address would get
    // back the text cached for its earlier content.
    static std::map<const char*, std::string> cache;
    auto it = cache.find(pszUtf8);
    if (it == cache.end()) {
        it = cache.emplace(pszUtf8, Cp1256::FromUtf8(pszUtf8)).first;
    }
    // The reference stays valid after later calls, because a std::map does not move its elements
    // when others are added.
    return it->second;
}

constexpr const char* kTitle = "برنامج علاج آفات الفاصوليا";
constexpr const char* kNotice =
    "هذا البرنامج مستخرج من قاعدة معرفة للعرض والتدريب، ولا يغني عن استشارة الإرشاد الزراعي "
    "المحلي ولا عن بطاقة المنتج المسجل في بلدك: اقرأ بطاقة كل مبيد قبل استخدامه، وراعِ فترة "
    "الأمان قبل الحصاد.";

std::string DateText(int nDay, int nMonth, long long nYear) {
    return std::to_string(nDay) + "/" + std::to_string(nMonth) + "/" + std::to_string(nYear);
}

// The slots some rule's action assigns, as the engine reads actions:
// conclusions of the engine, not what the grower recorded.
std::set<std::string> ConcludedSlots(const CZenkorDoc& doc) {
    // RecordedSymptoms looks these keys up as concept key, "-", property key, so SlotKey has to
    // spell them the same way; otherwise a concluded slot would be printed as a symptom.
    std::set<std::string> setSlots;
    for (const auto& cluster : doc.m_mapClusters) {
        const auto* pCluster = dynamic_cast<const CCluster*>(cluster.value);
        if (pCluster == nullptr) {
            continue;
        }
        for (const auto& rule : pCluster->m_mapRules) {
            const auto* pRule = dynamic_cast<const CRule*>(rule.value);
            if (pRule == nullptr) {
                continue;
            }
            for (const CActionTarget& target : ReadActionTargets(pRule->GetAction())) {
                setSlots.insert(SlotKey(target.strConcept, target.strProperty));
            }
        }
    }
    return setSlots;
}

// The slots the screens themselves write: the pests, the chosen materials and
// the advice are never symptoms, whether a rule or a screen filled them.
bool IsScreenSlot(std::string_view strSlot) {
    return strSlot == kConfirmedSlot.strKey || strSlot == kSuspectedSlot.strKey ||
           strSlot == kChosenMaterialsSlot.strKey || strSlot == kAdviceSlot.strKey ||
           strSlot == kAdviceDisordersSlot.strKey;
}

// Where a symptom stands in the order of recording; after every recorded one
// when it was not recorded on the diagnosis screen.
std::size_t RecordPlace(const CZenkorDoc& doc, const std::string& strSlot,
                        const std::string& strValue) {
    // The slot and the value must both match, and the first match counts. With three recorded
    // pairs the places run from 0 to 2, and a symptom that is not among them gets 3, which sorts
    // it behind them.
    const auto& listOrder = doc.m_listRecordOrder;
    for (std::size_t n = 0; n < listOrder.size(); ++n) {
        if (listOrder[n].first == strSlot && listOrder[n].second == strValue) {
            return n;
        }
    }
    return listOrder.size();
}

// Walks the knowledge base rather than working memory: for each property that passes the filters
// it looks up the slot, so a slot with no matching concept and property is never listed. A slot
// with several values gives one symptom per value.
std::vector<CTreatmentReport::CSymptom> RecordedSymptoms(const CZenkorDoc& doc) {
    std::vector<CTreatmentReport::CSymptom> listSymptoms;
    // Runs parallel to listSymptoms: entry n is the place of symptom n, so the two must be
    // appended to together.
    std::vector<std::size_t> listPlaces;
    if (doc.m_pWorkingMemory == nullptr) {
        return listSymptoms;
    }
    const std::set<std::string> setConcluded = ConcludedSlots(doc);
    for (const auto& entry : doc.m_mapConcepts) {
        const auto* pConcept = dynamic_cast<const CConcept*>(entry.value);
        if (pConcept == nullptr) {
            continue;
        }
        for (const auto& property : pConcept->m_mapProperties) {
            const auto* pProperty = dynamic_cast<const CProperty*>(property.value);
            const std::string strSlot = entry.key + "-" + property.key;
            // Properties without allowed values are left out early; they could give nothing
            // anyway, since each value must be found among the allowed ones below.
            if (pProperty == nullptr || pProperty->m_mapAllowedValues.GetCount() == 0 ||
                setConcluded.count(strSlot) != 0 || IsScreenSlot(strSlot)) {
                continue;
            }
            for (const std::string& strValue : SlotValues(FindSlot(doc, strSlot))) {
                std::string strText;
                // Only the presence of the value matters here; strText merely receives what the
                // lookup finds. The symptom prints the value itself.
                if (!pProperty->m_mapAllowedValues.Lookup(strValue, strText)) {
                    continue;
                }
                listSymptoms.push_back({pConcept->m_strCaption, pProperty->m_strCaption, strValue});
                listPlaces.push_back(RecordPlace(doc, strSlot, strValue));
            }
        }
    }
    // In the order the grower recorded them; the rest (set otherwise) after.
    std::vector<std::size_t> listIndex(listSymptoms.size());
    // Indexes are sorted instead of the symptoms, because the comparison needs listPlaces, which
    // would fall out of step if the symptoms moved. Places 5, 2, 0 give the index order 2, 1, 0.
    // The sort is stable, so symptoms sharing the place "not recorded" keep the order in which the
    // knowledge base was walked.
    for (std::size_t n = 0; n < listIndex.size(); ++n) listIndex[n] = n;
    std::stable_sort(listIndex.begin(), listIndex.end(),
                     [&](std::size_t a, std::size_t b) { return listPlaces[a] < listPlaces[b]; });
    std::vector<CTreatmentReport::CSymptom> listOrdered;
    listOrdered.reserve(listSymptoms.size());
    for (std::size_t n : listIndex) listOrdered.push_back(std::move(listSymptoms[n]));
    return listOrdered;
}

// The plant's age as whole days; empty when the slot is missing or not a number.
std::string PlantAge(const CZenkorDoc& doc) {
    const CValueList* pAge = FindSlot(doc, kPlantAgeSlot.strKey);
    if (pAge == nullptr || pAge->GetSize() == 0) {
        return {};
    }
    const std::string strAge = FirstValue(*pAge);
    char* pEnd = nullptr;
    // Only a leading number is needed, as strtod stops at the first character it cannot use.
    // "45.7" gives 45, and since floor rounds downwards, "-0.5" would give -1.
    const double dAge = std::strtod(strAge.c_str(), &pEnd);
    // The size limit also keeps the cast to long long below within range; converting an infinite,
    // NaN or too large double would be undefined.
    if (pEnd == strAge.c_str() || !std::isfinite(dAge) || std::fabs(dAge) > 1e9) {
        return {};
    }
    return std::to_string(static_cast<long long>(std::floor(dAge)));
}

// The sowing date as the grower gave it, read as a day number when it is one.
std::string SowingDate(const CZenkorDoc& doc) {
    const CValueList* pDate = FindSlot(doc, kSowingDateSlot.strKey);
    if (pDate == nullptr || pDate->GetSize() == 0) {
        return {};
    }
    std::string strDate = FirstValue(*pDate);
    // A date the engine kept as its literal "#day/month/year#".
    if (strDate.size() > 2 && strDate.front() == '#' && strDate.back() == '#') {
        strDate = strDate.substr(1, strDate.size() - 2);
    }
    char* pEnd = nullptr;
    const long long nDay = std::strtoll(strDate.c_str(), &pEnd, 10);
    // The whole text must be a number, hence the check for the end of the string. "#5/3/2020#"
    // loses its marks above, strtoll then stops at the first "/", and "5/3/2020" is returned as it
    // stands. A number too long for long long comes back as the type's limit and fails the range
    // check, so it too is returned as text.
    if (pEnd != strDate.c_str() && *pEnd == '\0' && nDay > -1000000 && nDay < 1000000) {
        const CCivilDate date = DateOfDayNumber(nDay);
        return DateText(date.nDay, date.nMonth, date.nYear);
    }
    return strDate;
}

// Keeps the order of listValues, not that of the confirmed slot, and drops repeats. With values A,
// B, A, C and confirmed pests C and A, the result is A, C. Without a confirmed slot it is empty.
std::vector<std::string> ConfirmedAmong(const CZenkorDoc& doc,
                                        const std::vector<std::string>& listValues) {
    std::vector<std::string> listPests;
    const CValueList* pConfirmed = FindSlot(doc, kConfirmedSlot.strKey);
    if (pConfirmed == nullptr) {
        return listPests;
    }
    for (const std::string& strValue : listValues) {
        if (SlotHolds(*pConfirmed, strValue) &&
            std::find(listPests.begin(), listPests.end(), strValue) == listPests.end()) {
            listPests.push_back(strValue);
        }
    }
    return listPests;
}

// A slot's values kept aside and put back, absent slot included.
class CSavedSlot {
  public:
    CSavedSlot(CZenkorDoc& doc, const CSystemSlot& slot)
        : m_doc(doc), m_strConcept(slot.strConcept), m_strProperty(slot.strProperty) {
        // The values are copied, because the slot itself is removed while this guard is alive.
        const CValueList* pSlot = FindSlot(doc, slot.strKey);
        m_listValues = SlotValues(pSlot);
    }
    ~CSavedSlot() {
        // A slot that was there but empty comes back absent, which every
        // reader of these two slots takes the same way.
        RemoveValues(m_doc, m_strConcept, m_strProperty);
        // Values go back in their saved order, onto a slot just removed, so nothing stored in the
        // meantime mixes with them.
        for (const std::string& strValue : m_listValues) {
            StoreValue(m_doc, m_strConcept, m_strProperty, kTypeMultiValue, strValue,
                       EMultiValueRepeat::Append);
        }
    }
    // A copied guard would write the slot back a second time when it is destroyed, undoing
    // whatever was stored there since.
    CSavedSlot(const CSavedSlot&) = delete;
    CSavedSlot& operator=(const CSavedSlot&) = delete;

  private:
    // Held by reference, so the document must outlive the guard.
    CZenkorDoc& m_doc;
    std::string m_strConcept;
    std::string m_strProperty;
    std::vector<std::string> m_listValues;
};

// Asks the engine which pests one advice concerns, by making it the only chosen advice and running
// the inference. It overwrites both advice slots and does not restore them, so it must be called
// while a CSavedSlot holds each.
std::vector<std::string> AdvicePests(CZenkorDoc& doc, const std::string& strAdvice) {
    RemoveValues(doc, kAdviceSlot.strConcept, kAdviceSlot.strProperty);
    // Pests left from the previous advice must go before the run, or they could be credited to
    // this one.
    RemoveValues(doc, kAdviceDisordersSlot.strConcept, kAdviceDisordersSlot.strProperty);
    StoreValue(doc, kAdviceSlot.strConcept, kAdviceSlot.strProperty, "", strAdvice,
               EMultiValueRepeat::Append);
    RunInference(doc, kInferenceIsRecommendedWhen);
    return ConfirmedAmong(doc, SlotValues(FindSlot(doc, kAdviceDisordersSlot.strKey)));
}

}  // namespace

// Without working memory only the title, date and notice are filled, and the page still renders
// from that. The document is not const because the advice step writes to it for a while.
CTreatmentReport BuildTreatmentReport(CZenkorDoc& doc,
                                      const std::vector<std::string>& listMaterials,
                                      const std::vector<std::string>& listAdvice,
                                      const CDateTime& today) {
    CTreatmentReport report;
    report.strTitle = Literal(kTitle);
    report.strDate = DateText(today.nDay, today.nMonth, today.nYear);
    report.strNotice = Literal(kNotice);
    if (doc.m_pWorkingMemory == nullptr) {
        return report;
    }
    report.strSowingDate = SowingDate(doc);
    report.strPlantAge = PlantAge(doc);
    report.listSymptoms = RecordedSymptoms(doc);
    report.listConfirmed = SlotValues(FindSlot(doc, kConfirmedSlot.strKey));

    for (const std::string& strMaterial : listMaterials) {
        // Compares with the materials already in the report, so the first mention decides the
        // position.
        const bool bListed = std::any_of(report.listMaterials.begin(), report.listMaterials.end(),
                                         [&](const auto& m) { return m.strName == strMaterial; });
        if (bListed) {
            continue;
        }
        CTreatmentReport::CMaterial material;
        material.strName = strMaterial;
        // A material whose caption is not in the index still gets a row: its concentration and
        // method stay empty, and so does its pest list, since a missing slot reads as no values.
        if (const CConcept* pMaterial = FindConceptByCaption(doc, strMaterial)) {
            material.strConcentration = GetDefaultValue(doc, pMaterial->m_strName, "Concentration");
            material.strMethod = GetDefaultValue(doc, pMaterial->m_strName, "Application_Method");
        }
        material.listPests =
            ConfirmedAmong(doc, SlotValues(FindCaptionSlot(doc, strMaterial, kTreatDisorder)));
        report.listMaterials.push_back(std::move(material));
    }

    {
        // The inner block ends the guards' lives before the report is returned. Being destructors,
        // they also put the slots back if an exception unwinds through the loop.
        CSavedSlot saveValue(doc, kAdviceSlot);
        CSavedSlot saveDisorders(doc, kAdviceDisordersSlot);
        for (const std::string& strAdvice : listAdvice) {
            report.listAdvice.push_back({strAdvice, AdvicePests(doc, strAdvice)});
        }
    }
    return report;
}

namespace {

// Escapes each text separately, so the separator is added as it is.
std::string JoinEscaped(const std::vector<std::string>& listTexts) {
    std::string strOut;
    for (const std::string& strText : listTexts) {
        if (!strOut.empty()) {
            strOut += Literal("، ");
        }
        strOut += EscapeHtml(strText);
    }
    return strOut;
}

// One table row of escaped cells; an empty cell shows a dash.
std::string Row(std::initializer_list<std::string> cells, const char* pszTag = "td") {
    // Cells are inserted unescaped, because some carry markup such as the bold material name.
    // Callers must escape every text themselves.
    std::string strRow = "<tr>";
    for (const std::string& strCell : cells) {
        strRow += std::string("<") + pszTag + ">" + (strCell.empty() ? "-" : strCell) + "</" +
                  pszTag + ">";
    }
    return strRow + "</tr>\n";
}

// A section heading: a bold paragraph, tighter than an h2.
const std::string kHeading =
    "<p style=\"margin-top: 8px; margin-bottom: 2px\"><font size=\"4\"><b>";

// Cells padded so that no text touches a rule; the header row (in <thead>)
// repeats at the top of every page the table runs onto.
const char* const kTableOpen =
    "<table dir=\"rtl\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";

std::string Header(const std::string& strCells) {
    return "<thead>" + strCells + "</thead>\n";
}

}  // namespace

// Symptoms and advice are left out with their headings when empty, while confirmed pests and
// materials keep their headings and show a dash.
std::string TreatmentReportHtml(const CTreatmentReport& report) {
    std::string strHtml = "<html dir=\"rtl\"><head><title>" + EscapeHtml(report.strTitle) +
                          "</title><style>"
                          "body { font-size: 8.5pt; } p { margin-top: 2px; }"
                          " td, th { line-height: 110%; } th { background-color: #e8eee0; } "
                          "p.notice { font-size: 8pt; margin-top: 10px; }"
                          "</style></head><body dir=\"rtl\">\n";
    // The size on the span itself: a paragraph's font size does not reach its text.
    strHtml +=
        "<p align=\"center\" style=\"margin-bottom: 2px\"><span style=\"font-size: 14pt; "
        "font-weight: bold\">" +
        EscapeHtml(report.strTitle) + "</span></p>\n";

    // Each optional fact brings its own leading gap, so leaving one out does not leave a double
    // space.
    std::string strFacts = Literal("التاريخ: ") + EscapeHtml(report.strDate);
    if (!report.strSowingDate.empty()) {
        strFacts +=
            " &nbsp;&nbsp; " + Literal("تاريخ الزراعة: ") + EscapeHtml(report.strSowingDate);
    }
    if (!report.strPlantAge.empty()) {
        strFacts += " &nbsp;&nbsp; " + Literal("عمر النبات: ") + EscapeHtml(report.strPlantAge) +
                    Literal(" يوماً");
    }
    strHtml += "<p>" + strFacts + "</p>\n";

    if (!report.listSymptoms.empty()) {
        strHtml += kHeading + Literal("الأعراض المسجلة") + "</b></font></p>\n" + kTableOpen;
        strHtml += Header(Row({Literal("العنصر"), Literal("الخاصية"), Literal("الظاهرة")}, "th"));
        for (const auto& symptom : report.listSymptoms) {
            strHtml += Row({EscapeHtml(symptom.strElement), EscapeHtml(symptom.strProperty),
                            EscapeHtml(symptom.strValue)});
        }
        strHtml += "</table>\n";
    }

    strHtml +=
        kHeading + Literal("الآفات المؤكدة") + "</b></font></p>\n<p>" +
        (report.listConfirmed.empty() ? std::string("-") : JoinEscaped(report.listConfirmed)) +
        "</p>\n";

    strHtml += kHeading + Literal("المواد") + "</b></font></p>\n";
    if (report.listMaterials.empty()) {
        strHtml += "<p>-</p>\n";
    } else {
        // This header is written by hand because Row cannot give a cell a width. The four widths
        // add up to 100%, and their order must follow the cells of the rows below.
        strHtml += kTableOpen;
        // The method is the longest text: it takes the widest column.
        strHtml += Header("<tr><th width=\"18%\">" + Literal("المادة") + "</th><th width=\"24%\">" +
                          Literal("التركيز") + "</th><th width=\"40%\">" + Literal("الطريقة") +
                          "</th><th width=\"18%\">" + Literal("الآفات المعالجة") + "</th></tr>");
        for (const auto& material : report.listMaterials) {
            strHtml += Row({"<b>" + EscapeHtml(material.strName) + "</b>",
                            EscapeHtml(material.strConcentration), EscapeHtml(material.strMethod),
                            JoinEscaped(material.listPests)});
        }
        strHtml += "</table>\n";
    }

    if (!report.listAdvice.empty()) {
        strHtml += kHeading + Literal("النصائح") + "</b></font></p>\n" + kTableOpen;
        strHtml += Header("<tr><th width=\"75%\">" + Literal("النصيحة") +
                          "</th><th width=\"25%\">" + Literal("الآفات المعنية") + "</th></tr>");
        for (const auto& advice : report.listAdvice) {
            strHtml += Row({EscapeHtml(advice.strText), JoinEscaped(advice.listPests)});
        }
        strHtml += "</table>\n";
    }

    strHtml += "<p class=\"notice\"><i>" + EscapeHtml(report.strNotice) + "</i></p>\n";
    return strHtml + "</body></html>\n";
}
