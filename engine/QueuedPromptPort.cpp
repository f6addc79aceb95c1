/*
 * Answers prompts from a queue filled beforehand, without showing anything. Each Ask method takes
 * at most one entry, puts its text through the matching OK function and returns through Finish,
 * which reports the prompt to the recorder if one is set. Answers are used strictly in the order
 * queued, whatever kind of prompt comes, so a test must queue them in the order the questions
 * arise.
 */
#include "engine/QueuedPromptPort.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/PromptLogic.h"

void CQueuedPromptPort::QueueAnswer(std::string strAnswer) {
    m_queue.push_back(CQueued{true, std::move(strAnswer)});
}

void CQueuedPromptPort::QueueCancel() {
    m_queue.push_back(CQueued{false, {}});
}

// False covers both an empty queue and a queued cancel, but only the cancel uses up an entry.
bool CQueuedPromptPort::TakeNext(CQueued& next) {
    if (m_queue.empty())
        return false;
    next = std::move(m_queue.front());
    m_queue.pop_front();
    return next.bOk;
}

std::string CQueuedPromptPort::Finish(const CPromptRequest& request, std::string strAnswer,
                                      std::string strRejected) {
    if (m_recorder) {
        CRecord record;
        record.nKind = request.nKind;
        record.strConcept = request.strConcept;
        record.strProperty = request.strProperty;
        record.strPrompt = request.strPrompt;
        // Copied, not moved, because strAnswer is still returned below.
        record.strAnswer = strAnswer;
        record.strRejected = std::move(strRejected);
        m_recorder(record);
    }
    return strAnswer;
}

std::string CQueuedPromptPort::AskList(const CPromptRequest& request) {
    CQueued next;
    std::optional<std::string_view> selected;
    if (TakeNext(next) && std::find(request.listValues.begin(), request.listValues.end(),
                                    next.strText) != request.listValues.end()) {
        selected = next.strText;
    }
    CPromptOk ok = ListPromptOk(selected);
    return Finish(request, ok.bClose ? ok.strValue : std::string(), {});
}

std::string CQueuedPromptPort::AskDate(const CPromptRequest& request) {
    CQueued next;
    if (!TakeNext(next))
        return Finish(request, {}, {});
    // Declared outside the choice, since clock may refer to it until the method ends.
    CLocalClock localClock;
    const CClock& clock = request.pClock ? *request.pClock : localClock;
    CPromptOk ok = DatePromptOk(next.strText, clock.Now());
    if (!ok.bClose)
        return Finish(request, {}, ok.strMessage);
    return Finish(request, ok.strValue, {});
}

std::string CQueuedPromptPort::AskText(const CPromptRequest& request) {
    CQueued next;
    if (!TakeNext(next))
        return Finish(request, {}, {});
    return Finish(request, TextPromptOk(next.strText).strValue, {});
}
