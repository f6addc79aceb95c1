/*
 * Builds the knowledge base once, gives each of its properties a value, and evaluates conditions
 * against that working memory. The constructor connects the document, view, prompt port, clock and
 * rule held in CParts; each Try translates its condition through that rule and returns the
 * interpreter's status.
 */
#include "KbLintTrial.h"

#include <vector>

#include "KbSourceArchive.h"
#include "engine/Clock.h"
#include "engine/InterpreterView.h"
#include "engine/QueuedPromptPort.h"
#include "engine/Translation.h"
#include "engine/WorkingMemoryOps.h"
#include "kb/Cp1256.h"
#include "kb/PropertyTypes.h"
#include "kb/Rule.h"
#include "kb/ZenkorDoc.h"

struct CConditionTrial::CParts {
    CZenkorDoc doc;
    CInterpreterView view;
    CQueuedPromptPort port;  // nothing queued: a question closes without an answer
    CFixedClock clock{CDateTime{2026, 1, 1, 12, 0, 0}};
    CRule rule;
    bool bBuilt = false;
};

CConditionTrial::CConditionTrial(const CKbSource& source) : m_pParts(std::make_unique<CParts>()) {
    CParts& parts = *m_pParts;
    std::vector<CSourceError> listErrors;
    // Errors in the list count as failure even if the build returns true, and Try then answers Ok
    // without evaluating.
    parts.bBuilt = BuildKbDocument(source, parts.doc, listErrors) && listErrors.empty();
    if (!parts.bBuilt)
        return;
    parts.doc.AddView(&parts.view);
    parts.view.SetPromptPort(&parts.port);
    parts.view.SetClock(&parts.clock);
    parts.rule.m_pDoc = &parts.doc;
    parts.rule.m_pView = &parts.view;
    // The working memory is created before the loop assigns values into the document.
    parts.doc.NewWorkingMemory();
    for (const CSourceConcept& kbConcept : source.m_listConcepts)
        for (const CSourceProperty& property : kbConcept.m_listProperties) {
            std::string strValue = "1";
            // Other types take their first allowed value, converted to the code page, or "v" when
            // none is listed.
            if (!IsBareType(property.m_strType))
                strValue = property.m_listAllowedValues.empty()
                               ? std::string("v")
                               : Cp1256::FromUtf8(property.m_listAllowedValues.front().first);
            AssignValue(parts.doc, Cp1256::FromUtf8(kbConcept.m_strKey),
                        Cp1256::FromUtf8(property.m_strKey), strValue);
        }
}

// Defined here because unique_ptr needs the complete CParts to delete it.
CConditionTrial::~CConditionTrial() = default;

CTcl80::Status CConditionTrial::Try(const std::string& strCondition) {
    CParts& parts = *m_pParts;
    if (!parts.bBuilt)
        return CTcl80::Status::Ok;
    const std::string strExpression =
        TranslateCondition(parts.rule, Cp1256::FromUtf8(strCondition));
    return parts.view.GetInterpreter().Evaluate(strExpression).nStatus;
}
