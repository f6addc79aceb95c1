#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/PromptPort.h"

// The headless prompt port: answers queued beforehand, taken one per prompt,
// each put through the same OK logic as the dialogs (PromptLogic.h).
//  - list: a queued answer counts only if it is one of the allowed values,
//    otherwise the prompt is closed without an answer;
//  - date: a queued answer the dialog would refuse closes the prompt without
//    an answer, and the record carries the message the dialog would show;
//  - text: taken as typed.
// With nothing queued, or a queued cancel, a prompt is closed without OK.
class CQueuedPromptPort : public CPromptPort {
  public:
    // One prompt as it went, for transcripts.
    struct CRecord {
        PromptKind nKind = PromptKind::Text;
        std::string strConcept;
        std::string strProperty;
        std::string strPrompt;
        std::string strAnswer;    // the answer handed back (empty: none)
        std::string strRejected;  // date prompt: the refusing message, if any
    };
    using Recorder = std::function<void(const CRecord&)>;

    void QueueAnswer(std::string strAnswer);
    void QueueCancel();
    void SetRecorder(Recorder recorder) { m_recorder = std::move(recorder); }
    std::size_t Pending() const { return m_queue.size(); }

    std::string AskList(const CPromptRequest& request) override;
    std::string AskDate(const CPromptRequest& request) override;
    std::string AskText(const CPromptRequest& request) override;

  private:
    struct CQueued {
        bool bOk = false;  // false: closed without OK
        std::string strText;
    };
    bool TakeNext(CQueued& next);
    std::string Finish(const CPromptRequest& request, std::string strAnswer,
                       std::string strRejected);

    std::deque<CQueued> m_queue;
    Recorder m_recorder;
};
