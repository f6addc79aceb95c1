/*
 * Plays modal dialogs from handlers queued in advance and records what the program shows, opens
 * and prints. Expect files a handler under its template id; BeginModal moves the oldest one for
 * that id onto m_listRunning, RunModal calls the last one there and EndModal drops it, so nested
 * dialogs work as a stack. Both message box entries record the box and draw on one queue of
 * answers.
 */
#include "platform/script/ScriptBackend.h"

#include "platform/Dialog.h"
#include "platform/Text.h"

void CScriptBackend::Expect(int nIDTemplate, CScript script) {
    m_mapScripts[nIDTemplate].push_back(std::move(script));
}

int CScriptBackend::PendingCount() const {
    int n = 0;
    for (const auto& [id, scripts] : m_mapScripts) {
        // Sizes are summed because BeginModal leaves an emptied queue in the map.
        n += static_cast<int>(scripts.size());
    }
    return n;
}

std::vector<int> CScriptBackend::PendingDialogs() const {
    std::vector<int> ids;
    for (const auto& [id, scripts] : m_mapScripts) {
        // An id is repeated once per handler left: two for 152 and one for 160 give 152, 152, 160.
        ids.insert(ids.end(), scripts.size(), id);
    }
    return ids;
}

bool CScriptBackend::BeginModal(CDialog& dialog) {
    int nID = dialog.GetTemplateID();
    if (!dialog.IsTemplateValid()) {
        throw CScriptError(dialog.GetTemplateError());
    }
    auto it = m_mapScripts.find(nID);
    if (it == m_mapScripts.end() || it->second.empty()) {
        std::string strQueued;
        for (int nPending : PendingDialogs()) {
            strQueued += (strQueued.empty() ? "" : ", ") + std::to_string(nPending);
        }
        throw CScriptError("dialog " + std::to_string(nID) + " (\"" +
                           PlatformToUtf8(dialog.GetWindowText()) +
                           "\") opened, but no script expected it; queued: " +
                           (strQueued.empty() ? "none" : strQueued));
    }
    // Nothing has changed before this point, so an opening that throws leaves the queues and the
    // list of openings as they were.
    m_listRunning.push_back(std::move(it->second.front()));
    it->second.pop_front();
    m_listOpened.push_back(nID);
    return true;
}

void CScriptBackend::RunModal(CDialog& dialog) {
    // A copy, because a dialog opened by the script pushes onto m_listRunning and may move its
    // elements while this one still runs.
    CScript script = m_listRunning.back();
    script(dialog);
    if (!dialog.IsEnded()) {
        throw CScriptError("the script for dialog " + std::to_string(dialog.GetTemplateID()) +
                           " returned with the dialog still open");
    }
}

void CScriptBackend::EndModal(CDialog&) {
    // BeginModal pushed exactly one script for every dialog that reaches here.
    if (!m_listRunning.empty()) {
        m_listRunning.pop_back();
    }
}

int CScriptBackend::MessageBox(const std::string& strText, const std::string& strCaption,
                               unsigned nType) {
    m_listMessages.push_back({strText, strCaption, nType, CMessageText(strText)});
    return NextAnswer(nType);
}

int CScriptBackend::MessageBoxText(const CMessageText& text, const std::string& strCaption,
                                   unsigned nType) {
    m_listMessages.push_back({text.GetCp1256(), strCaption, nType, text});
    return NextAnswer(nType);
}

int CScriptBackend::NextAnswer(unsigned nType) {
    // Answers go out in the order they were queued, whichever box asks; nType counts only once
    // they have run out.
    if (m_listAnswers.empty()) {
        return DefaultMessageBoxAnswer(nType);
    }
    const int nAnswer = m_listAnswers.front();
    m_listAnswers.pop_front();
    return nAnswer;
}

bool CScriptBackend::ShellOpen(const std::string& strPath) {
    m_listShellOpens.push_back(strPath);
    return m_bShellOpenResult;
}

EPrintResult CScriptBackend::PrintDocument(const CPrintJob& job) {
    m_listPrintJobs.push_back(job);
    return m_nPrintResult;
}
