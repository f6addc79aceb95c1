/*
 * Looks through a parsed knowledge base for gaps a grower would run into: pests that cannot be
 * confirmed, signs no rule reads, pests without material, advice or picture, and texts the screens
 * cut or refuse. The helpers at the top take conditions and actions apart as plain text, follow an
 * inference to its clusters, and tie a pest or material to its concept by caption. The lint
 * functions combine them and append warnings to the caller's list; they change nothing else and do
 * not depend on each other's order. Many helpers return pointers into the source, which must stay
 * alive and unchanged meanwhile.
 */
#include "KbLintCoverage.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "LintText.h"
#include "engine/SystemNames.h"
#include "engine/YoungPlantImages.h"
#include "kb/PropertyTypes.h"

namespace {

// Below 45 days the diagnosis does not offer the element with this caption.
const char* const kPodsCaption = "القرون";

// One clause of a condition as the confirmation walk reads it: the reference and, when
// the clause compares it with a quoted value, that value.
struct CClause {
    std::string m_strConcept;
    std::string m_strProperty;
    std::string m_strValue;
    // Tells a comparison with an empty quoted value from a clause without a quoted value;
    // m_strValue is empty in both cases.
    bool m_bQuoted = false;
};

// Scans the text instead of parsing it: concept up to the next ".", property up to the first
// delimiter. The condition @plant.age>45 & @leaf.spot="brown" gives plant/age unquoted, then
// leaf/spot with the value brown. References without a quoted value stay in the list because
// LintPestCoverage needs them to see which concepts a rule touches.
std::vector<CClause> Clauses(const std::string& strCondition) {
    std::vector<CClause> listClauses;
    for (std::size_t nAt = strCondition.find('@'); nAt != std::string::npos;
         nAt = strCondition.find('@', nAt + 1)) {
        const std::size_t nDot = strCondition.find('.', nAt);
        // Without a "." after this "@" no later "@" can have one either, so the scan ends and
        // keeps what it has found.
        if (nDot == std::string::npos)
            break;
        std::size_t nEnd = nDot + 1;
        // The name ends at the first operator, closing bracket, quote, "@" or space, or at the end
        // of the text. Other bytes, including those of UTF-8 letters, belong to the name.
        while (nEnd < strCondition.size() &&
               std::string_view("=><+-%&|*/)!\"@ ").find(strCondition[nEnd]) == std::string::npos)
            ++nEnd;
        CClause clause;
        clause.m_strConcept = strCondition.substr(nAt + 1, nDot - nAt - 1);
        clause.m_strProperty = strCondition.substr(nDot + 1, nEnd - nDot - 1);
        // The operator runs up to the value; a value in quotes ends at the next quote.
        std::size_t nPos = nEnd;
        while (nPos < strCondition.size() &&
               std::string_view("=><! ").find(strCondition[nPos]) != std::string::npos)
            ++nPos;
        // nPos > nEnd demands at least one operator character or space between the name and the
        // quote; the bounds test covers a condition that ends right after the operator.
        if (nPos > nEnd && nPos < strCondition.size() && strCondition[nPos] == '"') {
            const std::size_t nClose = strCondition.find('"', nPos + 1);
            // A value whose closing quote is missing leaves the clause unquoted, so the checks
            // that need a compared value pass over it.
            if (nClose != std::string::npos) {
                clause.m_strValue = strCondition.substr(nPos + 1, nClose - nPos - 1);
                clause.m_bQuoted = true;
            }
        }
        listClauses.push_back(clause);
    }
    return listClauses;
}

// Membership is enough: a property may list other sources beside "User" and still count as one the
// grower can fill in.
bool IsUserProperty(const CSourceProperty& property) {
    return std::find(property.m_listSources.begin(), property.m_listSources.end(), "User") !=
           property.m_listSources.end();
}

// The result is null when the concept is unknown or lacks the property, so callers must test it
// before use.
const CSourceProperty* Lookup(const CKbSource& source, const std::string& strConcept,
                              const std::string& strProperty) {
    const CSourceConcept* pConcept = source.FindConcept(strConcept);
    return pConcept ? FindProperty(*pConcept, strProperty) : nullptr;
}
const CSourceProperty* Lookup(const CKbSource& source, const CSystemSlot& slot) {
    return Lookup(source, std::string(slot.strConcept), std::string(slot.strProperty));
}

// The values an action assigns to a reference, e.g. the pests of "@disorders.suspected".
std::vector<std::string> AssignedValues(const std::string& strAction, const std::string& strToken) {
    std::vector<std::string> listValues;
    // The needle ends in an equals sign and a quote, so the property name must end exactly there
    // and no space may come before the quote. In @disorders.suspected="a" it finds a; a longer
    // property name that merely begins the same way does not match.
    const std::string strNeedle = strToken + "=\"";
    for (std::size_t nPos = strAction.find(strNeedle); nPos != std::string::npos;
         nPos = strAction.find(strNeedle, nPos + 1)) {
        const std::size_t nBegin = nPos + strNeedle.size();
        const std::size_t nEnd = strAction.find('"', nBegin);
        if (nEnd == std::string::npos)
            break;
        listValues.push_back(strAction.substr(nBegin, nEnd - nBegin));
    }
    return listValues;
}

// Compares whole values, so a pest whose name is only part of the assigned value does not count.
bool Assigns(const CSourceRule& rule, const std::string& strToken, const std::string& strValue) {
    const auto listValues = AssignedValues(rule.m_strAction, strToken);
    return std::find(listValues.begin(), listValues.end(), strValue) != listValues.end();
}

// The clusters an inference runs; a knowledge base without the inference is taken to
// mean the cluster of the same name.
std::vector<const CSourceCluster*> ClustersOf(const CKbSource& source, const std::string& strName) {
    std::vector<const CSourceCluster*> listClusters;
    if (const CSourceInference* pInference = source.FindInference(strName)) {
        // Names the inference lists but the source has no cluster for are skipped. The fallback
        // below depends on the inference being absent: one that exists with an empty list yields
        // no clusters.
        for (const std::string& strCluster : pInference->m_listClusters)
            if (const CSourceCluster* pCluster = source.FindCluster(strCluster))
                listClusters.push_back(pCluster);
    } else if (const CSourceCluster* pCluster = source.FindCluster(strName)) {
        listClusters.push_back(pCluster);
    }
    return listClusters;
}

// The pests the screens can list: the allowed values of "disorders" "confirmed" that are
// the caption of a concept.
std::vector<std::pair<std::string, const CSourceConcept*>> Pests(const CKbSource& source) {
    std::vector<std::pair<std::string, const CSourceConcept*>> listPests;
    const CSourceProperty* pConfirmed = Lookup(source, kConfirmedSlot);
    if (!pConfirmed)
        return listPests;
    // The result follows the order of the allowed values. A value that is no concept's caption
    // drops out, so the concept pointers in the result are never null.
    for (const auto& [strCaption, strText] : pConfirmed->m_listAllowedValues) {
        const CSourceConcept* pFound = nullptr;
        for (const CSourceConcept& kbConcept : source.m_listConcepts)
            if (kbConcept.m_strCaption == strCaption)
                pFound = &kbConcept;  // the caption index keeps the later one
        if (pFound)
            listPests.emplace_back(strCaption, pFound);
    }
    return listPests;
}

// The concept whose caption this is; the caption index keeps the later one.
const CSourceConcept* ByCaption(const CKbSource& source, const std::string& strCaption) {
    const CSourceConcept* pFound = nullptr;
    for (const CSourceConcept& kbConcept : source.m_listConcepts)
        if (kbConcept.m_strCaption == strCaption)
            pFound = &kbConcept;
    return pFound;
}

// A missing property and an empty default both come back as an empty string, so callers can search
// the text without a null check.
std::string DefaultOf(const CSourceConcept& kbConcept, const std::string& strProperty) {
    const CSourceProperty* pProperty = FindProperty(kbConcept, strProperty);
    return pProperty ? pProperty->m_strDefault : std::string();
}

// The materials "Treated_By" offers a pest, each with the rules that offer it.
std::vector<std::pair<std::string, std::vector<const CSourceRule*>>> MaterialsOf(
    const CKbSource& source, const CSourceConcept& pest) {
    // A vector of pairs keeps the materials in the order the rules first offer them, which decides
    // the material LintSafetyAdvice names in its message.
    std::vector<std::pair<std::string, std::vector<const CSourceRule*>>> listMaterials;
    for (const CSourceCluster* pCluster : ClustersOf(source, std::string(kInferenceTreatedBy)))
        for (const CSourceRule& rule : pCluster->m_listRules)
            for (const std::string& strMaterial :
                 AssignedValues(rule.m_strAction, "@" + pest.m_strKey + "." + std::string(kTreatedBy))) {
                auto it = std::find_if(listMaterials.begin(), listMaterials.end(),
                                       [&](const auto& entry) { return entry.first == strMaterial; });
                // Inserting may move the vector's storage, so the iterator is replaced by the one
                // insert returns before it is used below.
                if (it == listMaterials.end())
                    it = listMaterials.insert(listMaterials.end(), {strMaterial, {}});
                // The pointer refers to the rule held by the source. A rule that assigns the same
                // material twice is listed twice, which does no harm to a check that asks
                // something of all the rules.
                it->second.push_back(&rule);
            }
    return listMaterials;
}

// The pieces of advice "Recommend" gives a pest.
std::vector<std::string> AdviceOf(const CKbSource& source, const std::string& strCaption) {
    // A rule belongs to the pest when its condition contains the quoted caption, whichever
    // reference it is compared with. The quotes keep a caption from matching inside a longer one.
    // Advice given by two rules appears twice.
    std::vector<std::string> listAdvice;
    for (const CSourceCluster* pCluster : ClustersOf(source, std::string(kInferenceRecommend)))
        for (const CSourceRule& rule : pCluster->m_listRules)
            if (rule.m_strCondition.find(Quoted(strCaption)) != std::string::npos)
                for (const std::string& strAdvice : AssignedValues(rule.m_strAction, ValueReference(kAdviceSlot)))
                    listAdvice.push_back(strAdvice);
    return listAdvice;
}

// Works on bytes, which is enough for comparing UTF-8 prefixes; a text shorter than the prefix
// does not match.
bool BeginsWith(const std::string& str, std::string_view strPrefix) {
    return str.compare(0, strPrefix.size(), strPrefix) == 0;
}

// The waiting period a method states in days, or -1 when it states none.
int WaitingDays(const std::string& strMethod) {
    static const std::string strMark = "فترة الأمان ";
    const std::size_t nAt = strMethod.find(strMark);
    if (nAt == std::string::npos)
        return -1;
    // -1 also means that no digit has been read yet, so a mark with no number directly after it
    // returns -1 as well. For 14 the first digit gives 0 + 1 = 1 and the second 10 + 4 = 14. The
    // loop stops once the value reaches 1000, so the result cannot exceed 9999 or overflow.
    int nDays = -1;
    for (std::size_t n = nAt + strMark.size(); n < strMethod.size() && strMethod[n] >= '0' &&
                                                strMethod[n] <= '9' && nDays < 1000;
         ++n)
        nDays = (nDays < 0 ? 0 : nDays * 10) + (strMethod[n] - '0');
    return nDays;
}

// Characters, not bytes: the texts are UTF-8.
std::size_t Characters(const std::string& str) {
    // UTF-8 continuation bytes have 10 as their top bits; counting all other bytes counts code
    // points. The six letters of kPodsCaption take twelve bytes and count as 6.
    return static_cast<std::size_t>(std::count_if(str.begin(), str.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

// For each pest some rule suspects, gathers the rules of the confirming cluster that assign it and
// looks for a clause the prediction phase leaves open. One such clause in any of these rules
// clears the pest. A pest without a confirming rule is not reported here.
void LintConfirmationDeadEnds(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    const CSourceCluster* pConfirm = source.FindCluster(std::string(kInferenceConfirm));
    if (!pConfirm)
        return;
    std::set<std::string> setSeen;
    for (const CSourceCluster& cluster : source.m_listClusters)
        for (const CSourceRule& rule : cluster.m_listRules)
            for (const std::string& strPest :
                 AssignedValues(rule.m_strAction, ValueReference(kSuspectedSlot))) {
                // Several rules may suspect the same pest; the set makes sure it is examined, and
                // reported, once.
                if (!setSeen.insert(strPest).second)
                    continue;
                const CSourceRule* pFirst = nullptr;
                bool bSurvives = false;
                for (const CSourceRule& confirm : pConfirm->m_listRules) {
                    if (!Assigns(confirm, ValueReference(kConfirmedSlot), strPest))
                        continue;
                    pFirst = pFirst ? pFirst : &confirm;
                    // A clause the confirmation walk offers but the prediction phase does
                    // not: a compared value of a property the grower cannot pick first.
                    for (const CClause& clause : Clauses(confirm.m_strCondition)) {
                        const CSourceProperty* pProperty =
                            Lookup(source, clause.m_strConcept, clause.m_strProperty);
                        // A reference that resolves to no known property cannot clear the pest,
                        // and neither can a numeric comparison such as @plant.age>45, which has no
                        // quoted value.
                        if (pProperty && clause.m_bQuoted && !IsUserProperty(*pProperty) &&
                            (IsMultiValueType(pProperty->m_strType) ||
                             pProperty->m_strType == kTypeNominal))
                            bSurvives = true;
                    }
                }
                // The finding points at the first confirming rule, although the clauses of all of
                // them were examined.
                if (pFirst && !bSurvives)
                    listFindings.push_back(
                        {CLintFinding::Level::Warning, pFirst->m_nConditionLine,
                         "cluster \"Confirm\" rule " + Quoted(pFirst->m_strKey),
                         "the pest " + Quoted(strPest) +
                             " cannot be confirmed once the grower has recorded all of its "
                             "symptoms before confirmation: every clause of its confirming rules "
                             "is offered in the prediction phase, so the confirmation phase has "
                             "nothing left to offer; test a sign that only the confirmation "
                             "phase asks about"});
            }
}

// Works in two passes: first collect the values that conditions compare, then go through what the
// grower may pick. The first must be complete before the second starts, since a value may be read
// by any rule in any cluster.
void LintUnreadPhenomena(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    std::set<std::string> setRead;  // concept "." property "=" value
    // The operator is not looked at, so a condition that tests a sign with "not equal" reads it as
    // much as one that tests it with "equal".
    for (const CSourceCluster& cluster : source.m_listClusters)
        for (const CSourceRule& rule : cluster.m_listRules)
            for (const CClause& clause : Clauses(rule.m_strCondition))
                if (clause.m_bQuoted)
                    setRead.insert(clause.m_strConcept + "." + clause.m_strProperty + "=" +
                                   clause.m_strValue);
    for (const CSourceConcept& kbConcept : source.m_listConcepts)
        for (const CSourceProperty& property : kbConcept.m_listProperties) {
            if (!IsUserProperty(property))
                continue;
            // The key must be built exactly as in the first pass, e.g. leaf.spot=brown; if the two
            // forms drifted apart, values that are read would be reported too. Each unread value
            // gets its own finding, on the line of its property.
            for (const auto& [strValue, strText] : property.m_listAllowedValues)
                if (!setRead.count(kbConcept.m_strKey + "." + property.m_strKey + "=" + strValue))
                    listFindings.push_back(
                        {CLintFinding::Level::Warning, property.m_nLine,
                         "concept " + Quoted(kbConcept.m_strKey) + " property " +
                             Quoted(property.m_strKey),
                         "the grower may pick " + Quoted(strValue) +
                             ", but no rule reads it: it predicts nothing and confirms nothing"});
        }
}

// Checks each pest for material, for advice and, if it can be predicted on a young plant, for a
// suitable picture. The checks are independent, so one pest can receive up to three warnings.
void LintPestCoverage(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    const auto listTreatment = ClustersOf(source, std::string(kInferenceTreatedBy));
    const auto listRecommend = ClustersOf(source, std::string(kInferenceRecommend));
    for (const auto& [strCaption, pPest] : Pests(source)) {
        const std::string strWhere = "concept " + Quoted(pPest->m_strKey);
        const std::string strTreated = "@" + pPest->m_strKey + "." + std::string(kTreatedBy) + "=\"";
        bool bTreated = false, bAdvised = false;
        for (const CSourceCluster* pCluster : listTreatment)
            for (const CSourceRule& rule : pCluster->m_listRules)
                bTreated = bTreated || rule.m_strAction.find(strTreated) != std::string::npos;
        // Both halves must hold in the same rule: a rule that tests the pest without giving
        // advice, or gives advice without testing the pest, does not count.
        for (const CSourceCluster* pCluster : listRecommend)
            for (const CSourceRule& rule : pCluster->m_listRules)
                bAdvised = bAdvised ||
                           (rule.m_strCondition.find(Quoted(strCaption)) != std::string::npos &&
                            rule.m_strAction.find(ValueReference(kAdviceSlot) + "=\"") != std::string::npos);
        const auto listAdvice = AdviceOf(source, strCaption);
        // An advice that opens with the no-cure text excuses only the missing material; the other
        // findings are unaffected.
        const bool bNoCure =
            std::any_of(listAdvice.begin(), listAdvice.end(),
                        [](const std::string& strAdvice) { return BeginsWith(strAdvice, kNoCureAdvice); });
        if (!bTreated && !bNoCure)
            listFindings.push_back({CLintFinding::Level::Warning, pPest->m_nLine, strWhere,
                                    "the pest " + Quoted(strCaption) +
                                        " has no material: no rule of \"Treated_By\" assigns "
                                        "its \"Treated_By\", so the treatment programme is empty; "
                                        "if nothing treats it, say so in an advice that begins "
                                        "with " + Quoted(kNoCureAdvice)});
        if (!bAdvised)
            listFindings.push_back({CLintFinding::Level::Warning, pPest->m_nLine, strWhere,
                                    "the pest " + Quoted(strCaption) +
                                        " has no advice: no rule of \"Recommend\" tests it"});

        // Expected on a young plant: some predicting rule reads nothing of the element
        // hidden below 45 days.
        bool bYoung = false;
        // One predicting rule that leaves the pods out is enough. With one rule testing pods and
        // another testing leaves, the second sets bYoung. A predicting rule without clauses counts
        // as leaving them out, while a pest no rule suspects keeps bYoung false and skips the
        // picture check.
        for (const CSourceCluster& cluster : source.m_listClusters)
            for (const CSourceRule& rule : cluster.m_listRules) {
                if (!Assigns(rule, ValueReference(kSuspectedSlot), strCaption))
                    continue;
                bool bPods = false;
                for (const CClause& clause : Clauses(rule.m_strCondition)) {
                    // The clause holds the concept's key but the hidden element is known by its
                    // caption, so the concept has to be looked up first. An unknown concept does
                    // not count as the pods.
                    const CSourceConcept* pConcept = source.FindConcept(clause.m_strConcept);
                    bPods = bPods || (pConcept && pConcept->m_strCaption == kPodsCaption);
                }
                bYoung = bYoung || !bPods;
            }
        if (!bYoung)
            continue;
        // Stays false for a pest with no image entry at all, so that case is reported like one
        // whose pictures are all unsuitable. File names have to match exactly.
        bool bPicture = false;
        for (const CSourceImages& images : source.m_listImages)
            if (images.m_strKey == pPest->m_strKey + kImageKeySuffix)
                for (const std::string& strFile : images.m_listFiles)
                    bPicture = bPicture ||
                               std::find(std::begin(kYoungPlantImages), std::end(kYoungPlantImages),
                                         strFile) != std::end(kYoungPlantImages);
        if (!bPicture)
            listFindings.push_back(
                {CLintFinding::Level::Warning, pPest->m_nLine, strWhere,
                 "the pest " + Quoted(strCaption) +
                     " can be expected on a plant of 45 days or less, but none of its pictures "
                     "is one of the twelve the diagnosis shows at that age"});
    }
}

// Compares the allowed values in both orders; as the two must differ, only the order with the
// shorter one as strA can match. Given "Abc" and "Abc 50", the single finding says that "Abc 50"
// begins with "Abc".
void LintMaterialPrefixes(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    const CSourceProperty* pChosen = Lookup(source, kChosenMaterialsSlot);
    if (!pChosen)
        return;
    for (const auto& [strA, strTextA] : pChosen->m_listAllowedValues)
        for (const auto& [strB, strTextB] : pChosen->m_listAllowedValues)
            if (strA != strB && strB.compare(0, strA.size(), strA) == 0)
                listFindings.push_back(
                    {CLintFinding::Level::Warning, pChosen->m_nLine,
                     "concept \"Pesticide\" property \"PesticiedsName\"",
                     "the material " + Quoted(strB) + " begins with the material " + Quoted(strA) +
                         ": once it is chosen, the alternatives screen refuses " + Quoted(strA)});
}

// First gathers every offer of each material across all pests, then judges the materials. Judging
// pest by pest would miss that a material tied to the plant's age for one pest is offered without
// that test for another.
void LintWaitingPeriods(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    const CSourceProperty* pChosen = Lookup(source, kChosenMaterialsSlot);
    if (!pChosen)
        return;
    // The rules that offer each material, whichever pest they offer it to.
    std::vector<std::pair<std::string, std::vector<const CSourceRule*>>> listOffers;
    for (const auto& [strCaption, pPest] : Pests(source))
        for (auto& [strOffered, listRules] : MaterialsOf(source, *pPest)) {
            // A lambda may not name a structured binding (clang before 16).
            const std::string& strMaterial = strOffered;
            auto it = std::find_if(listOffers.begin(), listOffers.end(),
                                   [&](const auto& entry) { return entry.first == strMaterial; });
            if (it == listOffers.end())
                it = listOffers.insert(listOffers.end(), {strMaterial, {}});
            // An entry is created only for a material that at least one rule offers, so its list
            // is never empty and the all_of below cannot succeed merely for lack of rules.
            it->second.insert(it->second.end(), listRules.begin(), listRules.end());
        }
    // The pair is taken whole so that the lambda below can capture an ordinary reference to the
    // material's name.
    for (const auto& allowed : pChosen->m_listAllowedValues) {
        const std::string& strMaterial = allowed.first;
        const CSourceConcept* pMaterial = ByCaption(source, strMaterial);
        if (!pMaterial)
            continue;
        const std::string strMethod = DefaultOf(*pMaterial, "Application_Method");
        const int nDays = WaitingDays(strMethod);
        // The limit itself still passes; only a longer period goes on. A method without a stated
        // period arrives as -1 and drops out here too, provided the limit is not negative. A
        // method that carries the harvest line already tells the grower, whatever the period.
        if (nDays <= kLongWaitingDays || strMethod.find(kHarvestLine) != std::string::npos)
            continue;
        auto it = std::find_if(listOffers.begin(), listOffers.end(),
                               [&](const auto& entry) { return entry.first == strMaterial; });
        // A single rule without the age test is enough to fail. A material no rule offers has no
        // entry and counts as not gated, so it is reported as well.
        const bool bAgeGated =
            it != listOffers.end() &&
            std::all_of(it->second.begin(), it->second.end(), [](const CSourceRule* pRule) {
                return pRule->m_strCondition.find("@plant.age") != std::string::npos;
            });
        if (!bAgeGated)
            listFindings.push_back(
                {CLintFinding::Level::Warning, pMaterial->m_nLine,
                 "concept " + Quoted(pMaterial->m_strKey),
                 "the material " + Quoted(strMaterial) + " has a waiting period of " +
                     std::to_string(nDays) +
                     " days, but green beans are picked every few days: say " +
                     Quoted(kHarvestLine) +
                     " in its method, or offer it only in rules that test \"@plant.age\""});
    }
}

// Reports a pest at most once, however many chemical materials it has. A pest with no advice at
// all is reported too, because none_of holds for an empty list.
void LintSafetyAdvice(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    for (const auto& [strCaption, pPest] : Pests(source)) {
        std::string strChemical;
        for (const auto& [strMaterial, listRules] : MaterialsOf(source, *pPest)) {
            const CSourceConcept* pMaterial = ByCaption(source, strMaterial);
            // A material without a concept gets an empty method, so it cannot be taken for a
            // chemical one.
            const std::string strMethod =
                pMaterial ? DefaultOf(*pMaterial, "Application_Method") : std::string();
            // The method text decides what is chemical: it must mention "FRAC" or "IRAC". The
            // empty() test keeps the first match, which the message then names.
            if (strChemical.empty() && (strMethod.find("FRAC") != std::string::npos ||
                                        strMethod.find("IRAC") != std::string::npos))
                strChemical = strMaterial;
        }
        if (strChemical.empty())
            continue;
        const auto listAdvice = AdviceOf(source, strCaption);
        if (std::none_of(listAdvice.begin(), listAdvice.end(), [](const std::string& strAdvice) {
                return BeginsWith(strAdvice, kSafetyAdvice);
            }))
            listFindings.push_back(
                {CLintFinding::Level::Warning, pPest->m_nLine, "concept " + Quoted(pPest->m_strKey),
                 "the pest " + Quoted(strCaption) + " is treated with " + Quoted(strChemical) +
                     ", but none of its advice begins with " + Quoted(kSafetyAdvice) +
                     ": the grower is not told how to spray it safely"});
    }
}

// Covers the values that can appear in the diagnosis lists: those of properties the grower fills
// in, and those of properties the confirming rules compare with a quoted value.
void LintSignLengths(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    // What the confirmation phase offers besides the grower's own picks.
    std::set<std::string> setCompared;  // concept "." property
    for (const CSourceCluster* pCluster : ClustersOf(source, std::string(kInferenceConfirm)))
        for (const CSourceRule& rule : pCluster->m_listRules)
            for (const CClause& clause : Clauses(rule.m_strCondition))
                if (clause.m_bQuoted)
                    setCompared.insert(clause.m_strConcept + "." + clause.m_strProperty);
    for (const CSourceConcept& kbConcept : source.m_listConcepts)
        for (const CSourceProperty& property : kbConcept.m_listProperties) {
            // A property needs only one of the two reasons to be checked; the set is keyed by
            // concept and property alone, so one compared value brings all allowed values of that
            // property in.
            if (!IsUserProperty(property) &&
                !setCompared.count(kbConcept.m_strKey + "." + property.m_strKey))
                continue;
            // Length is measured in characters because Arabic letters take two bytes each and a
            // byte count would report texts of about half the limit. A sign of exactly
            // kMaxSignLength characters passes.
            for (const auto& [strValue, strText] : property.m_listAllowedValues)
                if (Characters(strValue) > kMaxSignLength)
                    listFindings.push_back(
                        {CLintFinding::Level::Warning, property.m_nLine,
                         "concept " + Quoted(kbConcept.m_strKey) + " property " +
                             Quoted(property.m_strKey),
                         "the sign " + Quoted(strValue) + " has " +
                             std::to_string(Characters(strValue)) + " characters: the diagnosis "
                             "lists cut or wrap what is longer than " +
                             std::to_string(kMaxSignLength)});
        }
}
