/*
 * Turns rule firings into records that can be searched by concluded value. OnRuleFired reads the
 * action's text through QuotedAssignments and checks the condition's clauses against working
 * memory before the action runs, then appends the record to the list Concluding searches. In a
 * repeated run, BeginRepeatedRun comes first, OnFiringPlace goes ahead of a firing, OnRuleRepeated
 * stands in for one, and EndRepeatedRun closes; the records kept by place carry over to the next
 * run. Each of these calls reaches the next observer, if there is one, before it is handled here,
 * and CRecordingScope sets up and undoes that chain.
 */
#include "engine/ConclusionRecorder.h"

#include "engine/InterpreterView.h"
#include "engine/Notation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Cluster.h"
#include "kb/Property.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/ValueList.h"
#include "kb/ZenkorDoc.h"

void CConclusionRecorder::OnRuleFired(const CCluster* pCluster, const CRule& rule,
                                      const std::string& strExpression, bool bHeld) {
    if (m_pNext)
        m_pNext->OnRuleFired(pCluster, rule, strExpression, bHeld);
    std::optional<CRuleFiring>* pPlace = nullptr;
    if (m_bInRun) {
        if (m_nPlace >= m_listByPlace.size())
            m_listByPlace.resize(m_nPlace + 1);
        pPlace = &m_listByPlace[m_nPlace];
        // Emptied ahead of the early returns below, so that a rule that no longer holds leaves no
        // old firing for OnRuleRepeated to bring back.
        pPlace->reset();
    }
    if (!bHeld || rule.m_pDoc == nullptr)
        return;
    CZenkorDoc& doc = *rule.m_pDoc;
    CRuleFiring firing;
    firing.strCluster = pCluster ? pCluster->m_strName : std::string();
    firing.strRule = rule.m_strName;
    firing.listConclusions = QuotedAssignments(rule.GetAction());
    if (firing.listConclusions.empty())
        return;  // concluded nothing anyone looks up by value
    // The walk moves the document's cursors; the action about to run must
    // find them as the firing left them.
    CConcept* pConcept = doc.m_pCurConcept;
    CProperty* pProperty = doc.m_pCurProperty;
    WalkConditionClauses(doc, rule.GetCondition(), [&](const CConditionClause& clause) {
        CClauseSeen seen{clause, false};
        if (clause.bCompared && clause.pProperty) {
            // An absent slot leaves bMatched false. The test is whether the slot holds the value,
            // with no regard here to how the clause compares it.
            if (const CValueList* pSlot =
                    FindSlot(doc, SlotKey(clause.strConcept, clause.strProperty))) {
                seen.bMatched = IsMultiValueType(clause.pProperty->GetType())
                                    ? SlotHolds(*pSlot, clause.strValue)
                                    : PeekFirstValue(*pSlot) == clause.strValue;
            }
        }
        firing.listClauses.push_back(std::move(seen));
    });
    doc.m_pCurConcept = pConcept;
    doc.m_pCurProperty = pProperty;
    // Copied before the move below, which leaves firing without its contents.
    if (pPlace)
        *pPlace = firing;
    m_listFirings.push_back(std::move(firing));
}

bool CConclusionRecorder::BeginRepeatedRun(std::uint64_t nPrevious, std::uint64_t nRun) {
    bool bNext = m_pNext == nullptr || m_pNext->BeginRepeatedRun(nPrevious, nRun);
    // A fresh recorder has m_nRun 0, so a previous run of 0 must not count as followed. After run
    // 7, (7, 8) keeps the places and (6, 8) drops them.
    bool bFollowed = nPrevious != 0 && nPrevious == m_nRun;
    if (!bFollowed)
        m_listByPlace.clear();
    m_nRun = nRun;
    m_bInRun = true;
    m_nPlace = 0;
    return bFollowed && bNext;
}

void CConclusionRecorder::OnFiringPlace(std::size_t nPlace) {
    if (m_pNext)
        m_pNext->OnFiringPlace(nPlace);
    // Must be set before the rule's OnRuleFired, which files its record under this place;
    // otherwise it would overwrite the record of the place before.
    m_nPlace = nPlace;
}

void CConclusionRecorder::OnRuleRepeated(std::size_t nPlace) {
    if (m_pNext)
        m_pNext->OnRuleRepeated(nPlace);
    // A copy is added, so the place can serve later runs too. A place never reached, or left
    // empty, adds nothing.
    if (nPlace < m_listByPlace.size() && m_listByPlace[nPlace])
        m_listFirings.push_back(*m_listByPlace[nPlace]);
}

void CConclusionRecorder::EndRepeatedRun() {
    if (m_pNext)
        m_pNext->EndRepeatedRun();
    // The places and the run's number stay, for the next BeginRepeatedRun to match.
    m_bInRun = false;
}

std::vector<const CRuleFiring*> CConclusionRecorder::Concluding(std::string_view strConcept,
                                                                std::string_view strProperty,
                                                                std::string_view strValue) const {
    // The pointers lead into m_listFirings: recording another firing or calling Clear may leave
    // them dangling.
    std::vector<const CRuleFiring*> list;
    for (const CRuleFiring& firing : m_listFirings) {
        for (const CRuleFiring::CConclusion& conclusion : firing.listConclusions) {
            if (conclusion.strConcept == strConcept && conclusion.strProperty == strProperty &&
                conclusion.strValue == strValue) {
                list.push_back(&firing);
                // A firing that assigns the same value twice is listed once.
                break;
            }
        }
    }
    return list;
}

CRecordingScope::CRecordingScope(CZenkorDoc& doc, CConclusionRecorder& recorder)
    : m_pView(dynamic_cast<CInterpreterView*>(doc.GetFirstView())), m_recorder(recorder) {
    if (m_pView == nullptr)
        return;
    // The view's observer has to be read before the next line replaces it.
    m_recorder.SetNext(m_pView->GetFiringObserver());
    m_pView->SetFiringObserver(&m_recorder);
}

CRecordingScope::~CRecordingScope() {
    if (m_pView == nullptr)
        return;
    m_pView->SetFiringObserver(m_recorder.GetNext());
    m_recorder.SetNext(nullptr);
}

std::vector<CRuleFiring::CConclusion> QuotedAssignments(std::string_view strAction) {
    std::vector<CRuleFiring::CConclusion> list;
    std::size_t p = strAction.find('@');
    while (p != std::string_view::npos) {
        std::size_t dot = strAction.find('.', p + 1);
        if (dot == std::string_view::npos)
            break;
        std::size_t end = dot + 1;
        while (end < strAction.size() && strAction[end] != '=' && strAction[end] != ' ') ++end;
        std::string_view after = TrimBlanks(strAction.substr(end));
        std::size_t semi = after.find(';');
        std::string_view value =
            after.empty() || after[0] != '='
                ? std::string_view()
                : TrimBlanks(after.substr(
                      1, semi == std::string_view::npos ? std::string_view::npos : semi - 1));
        // The length test keeps a lone quote from passing as both ends; "" gives an empty value.
        // For @C.P = "V"; the text after the name is = "V"; with the semicolon at 5, so four
        // characters from 1 are trimmed to "V" and V is stored.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            list.push_back({std::string(strAction.substr(p + 1, dot - p - 1)),
                            std::string(strAction.substr(dot + 1, end - dot - 1)),
                            std::string(value.substr(1, value.size() - 2))});
        }
        // On past this assignment's value, so that an "@" inside it is no reference.
        std::size_t next = semi == std::string_view::npos
                               ? std::string_view::npos
                               : (strAction.size() - after.size()) + semi;
        p = next == std::string_view::npos ? next : strAction.find('@', next);
    }
    return list;
}
