#include "KbLintCoverage.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "LintText.h"
#include "engine/YoungPlantImages.h"

namespace {

// Below 45 days the diagnosis does not offer the element with this caption.
const char* const kPodsCaption = "القرون";

// One clause of a condition as the confirmation walk reads it: the reference and, when
// the clause compares it with a quoted value, that value.
struct CClause {
    std::string m_strConcept;
    std::string m_strProperty;
    std::string m_strValue;
    bool m_bQuoted = false;
};

std::vector<CClause> Clauses(const std::string& strCondition) {
    std::vector<CClause> listClauses;
    for (std::size_t nAt = strCondition.find('@'); nAt != std::string::npos;
         nAt = strCondition.find('@', nAt + 1)) {
        const std::size_t nDot = strCondition.find('.', nAt);
        if (nDot == std::string::npos)
            break;
        std::size_t nEnd = nDot + 1;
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
        if (nPos > nEnd && nPos < strCondition.size() && strCondition[nPos] == '"') {
            const std::size_t nClose = strCondition.find('"', nPos + 1);
            if (nClose != std::string::npos) {
                clause.m_strValue = strCondition.substr(nPos + 1, nClose - nPos - 1);
                clause.m_bQuoted = true;
            }
        }
        listClauses.push_back(clause);
    }
    return listClauses;
}

bool IsUserProperty(const CSourceProperty& property) {
    return std::find(property.m_listSources.begin(), property.m_listSources.end(), "User") !=
           property.m_listSources.end();
}

const CSourceProperty* Lookup(const CKbSource& source, const std::string& strConcept,
                              const std::string& strProperty) {
    const CSourceConcept* pConcept = source.FindConcept(strConcept);
    return pConcept ? FindProperty(*pConcept, strProperty) : nullptr;
}

// The values an action assigns to a reference, e.g. the pests of "@disorders.suspected".
std::vector<std::string> AssignedValues(const std::string& strAction, const std::string& strToken) {
    std::vector<std::string> listValues;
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

bool Assigns(const CSourceRule& rule, const std::string& strToken, const std::string& strValue) {
    const auto listValues = AssignedValues(rule.m_strAction, strToken);
    return std::find(listValues.begin(), listValues.end(), strValue) != listValues.end();
}

// The clusters an inference runs; a knowledge base without the inference is taken to
// mean the cluster of the same name.
std::vector<const CSourceCluster*> ClustersOf(const CKbSource& source, const std::string& strName) {
    std::vector<const CSourceCluster*> listClusters;
    if (const CSourceInference* pInference = source.FindInference(strName)) {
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
    const CSourceProperty* pConfirmed = Lookup(source, "disorders", "confirmed");
    if (!pConfirmed)
        return listPests;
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

}  // namespace

void LintConfirmationDeadEnds(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    const CSourceCluster* pConfirm = source.FindCluster("Confirm");
    if (!pConfirm)
        return;
    std::set<std::string> setSeen;
    for (const CSourceCluster& cluster : source.m_listClusters)
        for (const CSourceRule& rule : cluster.m_listRules)
            for (const std::string& strPest :
                 AssignedValues(rule.m_strAction, "@disorders.suspected")) {
                if (!setSeen.insert(strPest).second)
                    continue;
                const CSourceRule* pFirst = nullptr;
                bool bSurvives = false;
                for (const CSourceRule& confirm : pConfirm->m_listRules) {
                    if (!Assigns(confirm, "@disorders.confirmed", strPest))
                        continue;
                    pFirst = pFirst ? pFirst : &confirm;
                    // A clause the confirmation walk offers but the prediction phase does
                    // not: a compared value of a property the grower cannot pick first.
                    for (const CClause& clause : Clauses(confirm.m_strCondition)) {
                        const CSourceProperty* pProperty =
                            Lookup(source, clause.m_strConcept, clause.m_strProperty);
                        if (pProperty && clause.m_bQuoted && !IsUserProperty(*pProperty) &&
                            (pProperty->m_strType == "Multi-Value" ||
                             pProperty->m_strType == "nominal"))
                            bSurvives = true;
                    }
                }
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

void LintUnreadPhenomena(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    std::set<std::string> setRead;  // concept "." property "=" value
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

void LintPestCoverage(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    const auto listTreatment = ClustersOf(source, "Treated_By");
    const auto listRecommend = ClustersOf(source, "Recommend");
    for (const auto& [strCaption, pPest] : Pests(source)) {
        const std::string strWhere = "concept " + Quoted(pPest->m_strKey);
        const std::string strTreated = "@" + pPest->m_strKey + ".Treated_By=\"";
        bool bTreated = false, bAdvised = false;
        for (const CSourceCluster* pCluster : listTreatment)
            for (const CSourceRule& rule : pCluster->m_listRules)
                bTreated = bTreated || rule.m_strAction.find(strTreated) != std::string::npos;
        for (const CSourceCluster* pCluster : listRecommend)
            for (const CSourceRule& rule : pCluster->m_listRules)
                bAdvised = bAdvised ||
                           (rule.m_strCondition.find(Quoted(strCaption)) != std::string::npos &&
                            rule.m_strAction.find("@Advices.Value=\"") != std::string::npos);
        if (!bTreated)
            listFindings.push_back({CLintFinding::Level::Warning, pPest->m_nLine, strWhere,
                                    "the pest " + Quoted(strCaption) +
                                        " has no material: no rule of \"Treated_By\" assigns "
                                        "its \"Treated_By\", so the treatment programme is empty"});
        if (!bAdvised)
            listFindings.push_back({CLintFinding::Level::Warning, pPest->m_nLine, strWhere,
                                    "the pest " + Quoted(strCaption) +
                                        " has no advice: no rule of \"Recommend\" tests it"});

        // Expected on a young plant: some predicting rule reads nothing of the element
        // hidden below 45 days.
        bool bYoung = false;
        for (const CSourceCluster& cluster : source.m_listClusters)
            for (const CSourceRule& rule : cluster.m_listRules) {
                if (!Assigns(rule, "@disorders.suspected", strCaption))
                    continue;
                bool bPods = false;
                for (const CClause& clause : Clauses(rule.m_strCondition)) {
                    const CSourceConcept* pConcept = source.FindConcept(clause.m_strConcept);
                    bPods = bPods || (pConcept && pConcept->m_strCaption == kPodsCaption);
                }
                bYoung = bYoung || !bPods;
            }
        if (!bYoung)
            continue;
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

void LintMaterialPrefixes(const CKbSource& source, std::vector<CLintFinding>& listFindings) {
    const CSourceProperty* pChosen = Lookup(source, "Pesticide", "PesticiedsName");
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
