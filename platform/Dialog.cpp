/*
 * Builds the control models from a dialog template, runs the dialog modally through the current
 * backend, and turns user keys and clicks into handler calls and focus moves. DoModal resets the
 * models, then brackets OnInitDialog and the backend's RunModal with the modal stack, whose last
 * entry alone accepts user input. Control notifications arrive in Notify, which looks for a mapped
 * handler before falling back to OnOK or OnCancel. The focus is kept as a control id, 0 meaning
 * none, and moves along the order GetTabOrder computes.
 */
#include "platform/Dialog.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Backend.h"
#include "platform/Resources.h"

namespace {
// The dialogs inside DoModal, outermost first; the last one is active.
std::vector<CDialog*>& ModalStack() {
    static std::vector<CDialog*> stack;
    return stack;
}

// Besides kinds that take no input, this rules out IDC_STATIC, an id that cannot be looked up in
// m_mapByID.
bool CanHoldFocus(const CControl& control) {
    switch (control.GetKind()) {
        case EControlKind::GroupBox:
        case EControlKind::Static:
        case EControlKind::Image:
            return false;
        default:
            return control.GetDlgCtrlID() != IDC_STATIC;
    }
}
}  // namespace

CDialog::CDialog(int nIDTemplate) {
    const CTemplateParse& parse = FindDialogTemplate(nIDTemplate);
    if (parse.bOk) {
        m_tmpl = parse.tmpl;
        m_bTemplateValid = true;
    } else {
        // Construction still succeeds with a bad template: the id and the error text are kept for
        // the backend, which can refuse the dialog in BeginModal.
        m_tmpl.nID = nIDTemplate;
        // The error names the file and line of the refused template.
        m_strTemplateError =
            "dialog template " + std::to_string(nIDTemplate) + ": " + parse.strError;
    }
    Build();
}

CDialog::CDialog(const CDialogTemplate& tmpl) : m_tmpl(tmpl), m_bTemplateValid(true) {
    Build();
}

CDialog::~CDialog() {
    // The stack holds plain pointers, so a dialog must not outlive its entry. Erasing does nothing
    // if the run has already removed it.
    auto& stack = ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

// m_listControls owns the models and m_mapByID points into them; the pointers stay good as the
// vector grows because each model sits in its own allocation. Every control kind needs a case
// here, since Reset is called on the result unconditionally.
void CDialog::Build() {
    m_strCaption = m_tmpl.strCaption;
    for (const CControlTemplate& c : m_tmpl.listControls) {
        std::unique_ptr<CControl> control;
        switch (c.nKind) {
            case EControlKind::PushButton:
            case EControlKind::RadioButton:
            case EControlKind::CheckBox:
            case EControlKind::GroupBox:
                control = std::make_unique<CButton>(*this, c);
                break;
            case EControlKind::Static:
                control = std::make_unique<CStatic>(*this, c);
                break;
            case EControlKind::Edit:
                control = std::make_unique<CEdit>(*this, c);
                break;
            case EControlKind::ListBox:
                control = std::make_unique<CListBox>(*this, c);
                break;
            case EControlKind::DateTime:
                control = std::make_unique<CDateTimeCtrl>(*this, c);
                break;
            case EControlKind::Grid:
                control = std::make_unique<CMSFlexGrid>(*this, c);
                break;
            case EControlKind::Browser:
                control = std::make_unique<CWebBrowser2>(*this, c);
                break;
            case EControlKind::Image:
                control = std::make_unique<CImageCtrl>(*this, c);
                break;
        }
        // The constructor leaves text and flags at their defaults; Reset copies them from the
        // template.
        control->Reset();
        if (c.nID != IDC_STATIC) {
            // If two controls share an id, the later one in the template is the one found by id.
            m_mapByID[c.nID] = control.get();
        }
        m_listControls.push_back(std::move(control));
    }
}

// Starts from the template's state on each call, so one object can be run again. A refusal returns
// -1 before the guard exists, so EndModal is not called for it.
int CDialog::DoModal() {
    CPlatformBackend& backend = GetBackend();
    m_bEnded = false;
    m_nResult = 0;
    m_nFocusID = 0;
    m_strCaption = m_tmpl.strCaption;
    for (auto& control : m_listControls) {
        control->Reset();
    }
    // A backend refuses a dialog whose template is missing or broken.
    if (!backend.BeginModal(*this)) {
        return -1;
    }
    // Whatever way the run ends (a script may throw), the window goes away
    // and the dialog leaves the modal stack.
    struct CRunGuard {
        CDialog& dlg;
        CPlatformBackend& backend;
        // The dialog is off the stack and marked as not running before EndModal, so user
        // operations that arrive during the teardown are turned away.
        ~CRunGuard() {
            auto& stack = ModalStack();
            stack.erase(std::remove(stack.begin(), stack.end(), &dlg), stack.end());
            dlg.m_bRunning = false;
            backend.EndModal(dlg);
        }
    };
    // Set before OnInitDialog, because EndDialog marks the dialog as ended only while it is
    // running. Ending it there skips RunModal, and the guard still calls EndModal.
    m_bRunning = true;
    ModalStack().push_back(this);
    CRunGuard guard{*this, backend};
    // When OnInitDialog returns false, the focus it chose is left in place.
    if (OnInitDialog() && !m_bEnded) {
        GotoDlgCtrl(FirstTabStop());
    }
    if (!m_bEnded) {
        backend.RunModal(*this);
    }
    return m_nResult;
}

void CDialog::EndAsCancelled() {
    if (IsEnded()) {
        return;
    }
    // OnCancel goes first so that the dialog's own cancelling runs; if the dialog is still open
    // afterwards, it is ended with IDCANCEL.
    OnCancel();
    if (!IsEnded()) {
        EndDialog(IDCANCEL);
    }
}

void CDialog::EndDialog(int nResult) {
    // The result is stored on every call, so the last one before DoModal returns wins: IDOK
    // followed by IDCANCEL gives IDCANCEL. The view hears of the end once per run.
    m_nResult = nResult;
    if (m_bRunning && !m_bEnded) {
        m_bEnded = true;
        if (m_pView) {
            m_pView->OnEnded();
        }
    }
}

// An unknown id throws; callers that are unsure ask HasDlgItem first.
CControl& CDialog::GetDlgItem(int nID) const {
    auto it = m_mapByID.find(nID);
    if (it == m_mapByID.end()) {
        throw std::logic_error("dialog " + std::to_string(m_tmpl.nID) + " has no control " +
                               std::to_string(nID));
    }
    return *it->second;
}

template <class T>
T& CDialog::Get(int nID) const {
    CControl& control = GetDlgItem(nID);
    T* p = dynamic_cast<T*>(&control);
    if (!p) {
        throw std::logic_error("control " + std::to_string(nID) + " of dialog " +
                               std::to_string(m_tmpl.nID) + " is a " +
                               ControlKindKeyword(control.GetKind()));
    }
    return *p;
}

// Get is defined in this source file, so other files link only against the types instantiated
// here. A new control class needs its own line.
template CButton& CDialog::Get<CButton>(int) const;
template CStatic& CDialog::Get<CStatic>(int) const;
template CEdit& CDialog::Get<CEdit>(int) const;
template CListBox& CDialog::Get<CListBox>(int) const;
template CDateTimeCtrl& CDialog::Get<CDateTimeCtrl>(int) const;
template CMSFlexGrid& CDialog::Get<CMSFlexGrid>(int) const;
template CWebBrowser2& CDialog::Get<CWebBrowser2>(int) const;
template CImageCtrl& CDialog::Get<CImageCtrl>(int) const;

bool CDialog::HasDlgItem(int nID) const {
    return m_mapByID.count(nID) != 0;
}

void CDialog::OnNotify(int nID, ENotify nNotify, CHandler handler) {
    // Mapping the same id and notification again replaces the earlier handler.
    m_mapHandlers[{nID, nNotify}] = std::move(handler);
}

void CDialog::SetWindowText(const std::string& strCaption) {
    if (m_strCaption != strCaption) {
        m_strCaption = strCaption;
        if (m_pView) {
            m_pView->OnCaptionChanged();
        }
    }
}

void CDialog::CenterWindow() {
    if (m_pView) {
        m_pView->OnCenter();
    }
}

bool CDialog::IsActive() const {
    // A dialog that has opened another one is running but not last on the stack, so its controls
    // refuse input until the inner one ends.
    return m_bRunning && !m_bEnded && !ModalStack().empty() && ModalStack().back() == this;
}

CDialog* CDialog::GetActiveDialog() {
    auto& stack = ModalStack();
    return stack.empty() ? nullptr : stack.back();
}

// A mapped handler takes the place of OnOK or OnCancel, which run only if it calls them. A check
// box with id IDOK and no handler therefore does nothing here.
void CDialog::Notify(int nID, ENotify nNotify) {
    auto it = m_mapHandlers.find({nID, nNotify});
    if (it != m_mapHandlers.end()) {
        // A copy: the handler may map handlers anew while it runs.
        CHandler handler = it->second;
        handler();
        return;
    }
    // Only a push button (or Enter with no OK button) stands for OK or Cancel.
    auto control = m_mapByID.find(nID);
    bool bButton =
        control == m_mapByID.end() || control->second->GetKind() == EControlKind::PushButton;
    if (nNotify == ENotify::Clicked && bButton) {
        if (nID == IDOK) {
            OnOK();
        } else if (nID == IDCANCEL) {
            OnCancel();
        }
    }
}

void CDialog::Command(int nID) {
    Notify(nID, ENotify::Clicked);
}

// Candidates in order: the focused push button, the focused control's own UserKey, the first
// default push button, the control with id IDOK, and last OnOK itself. The result is true for any
// active dialog, even if the default button is disabled and nothing happens.
bool CDialog::UserPressEnter() {
    if (!IsActive()) {
        return false;
    }
    auto focus = m_mapByID.find(m_nFocusID);
    if (focus != m_mapByID.end() && focus->second->GetKind() == EControlKind::PushButton &&
        focus->second->AcceptsUserInput()) {
        Command(m_nFocusID);
        return true;
    }
    // A list or the grid takes Enter itself: it never ends the dialog.
    if (focus != m_mapByID.end() && focus->second->GetKind() != EControlKind::PushButton &&
        focus->second->AcceptsUserInput() && focus->second->UserKey(EKey::Enter)) {
        return true;
    }
    CControl* pDefault = nullptr;
    for (const auto& control : m_listControls) {
        if (control->GetKind() == EControlKind::PushButton && control->GetTemplate().bDefault &&
            control->GetDlgCtrlID() != IDC_STATIC) {
            pDefault = control.get();
            break;
        }
    }
    if (!pDefault && HasDlgItem(IDOK)) {
        pDefault = &GetDlgItem(IDOK);
    }
    if (!pDefault) {
        OnOK();
    } else if (pDefault->AcceptsUserInput()) {
        Command(pDefault->GetDlgCtrlID());
    }
    return true;
}

bool CDialog::UserPressEscape() {
    if (!IsActive()) {
        return false;
    }
    // Checked again because the dialog may have ended while QueryCancel ran.
    if (QueryCancel() && IsActive()) {
        OnCancel();
    }
    return true;
}

bool CDialog::UserPressKey(int nID, EKey nKey) {
    auto it = m_mapByID.find(nID);
    if (!IsActive() || it == m_mapByID.end() || !CanHoldFocus(*it->second) ||
        !it->second->AcceptsUserInput()) {
        return false;
    }
    GotoDlgCtrl(nID);
    switch (nKey) {
        case EKey::Escape:
            return UserPressEscape();
        case EKey::Tab:
        case EKey::BackTab:
            GotoDlgCtrl(NextTabStop(nID, nKey == EKey::Tab));
            return true;
        case EKey::Enter:
            // The focused control takes it first, then the dialog's default.
            return UserPressEnter();
        default:
            // The control's answer is dropped: the key counts as taken once the control has
            // received it.
            it->second->UserKey(nKey);
            return true;
    }
}

bool CDialog::UserFocus(int nID) {
    auto it = m_mapByID.find(nID);
    if (!IsActive() || it == m_mapByID.end() || !CanHoldFocus(*it->second) ||
        !it->second->AcceptsUserInput()) {
        return false;
    }
    // Unlike GotoDlgCtrl, this does not call OnFocusChanged on the view.
    m_nFocusID = nID;
    return true;
}

void CDialog::GotoDlgCtrl(int nID) {
    auto it = m_mapByID.find(nID);
    // An id that is unknown or cannot hold the focus clears it to 0. Enabled and visible are not
    // checked here; the tab stop searches do that.
    int nNew = (it != m_mapByID.end() && CanHoldFocus(*it->second)) ? nID : 0;
    if (nNew != m_nFocusID) {
        m_nFocusID = nNew;
        if (m_pView) {
            m_pView->OnFocusChanged();
        }
    }
}

std::vector<int> CDialog::GetTabOrder() const {
    std::vector<int> listOrder;
    auto holds = [this](int nID) {
        auto it = m_mapByID.find(nID);
        return it != m_mapByID.end() && it->second->GetTemplate().bTabStop &&
               CanHoldFocus(*it->second);
    };
    // Ids from the template's own order come first, with repeats and controls that are no tab
    // stops dropped.
    for (int nID : m_tmpl.listTabOrder) {
        if (holds(nID) && std::find(listOrder.begin(), listOrder.end(), nID) == listOrder.end()) {
            listOrder.push_back(nID);
        }
    }
    // What the template's order leaves out follows in reading order: lines
    // from the top (tops within a few units make one line), each right to left.
    std::vector<const CControlTemplate*> listRest;
    for (const auto& control : m_listControls) {
        const int nID = control->GetDlgCtrlID();
        if (nID != IDC_STATIC && holds(nID) &&
            std::find(listOrder.begin(), listOrder.end(), nID) == listOrder.end()) {
            listRest.push_back(&control->GetTemplate());
        }
    }
    constexpr int kLine = 6;
    std::stable_sort(listRest.begin(), listRest.end(),
                     [](const CControlTemplate* a, const CControlTemplate* b) {
                         if (a->rect.y / kLine != b->rect.y / kLine) {
                             return a->rect.y < b->rect.y;
                         }
                         // The larger right edge comes first: x 100 with width 50 ends at 150 and
                         // precedes x 20 with width 60, which ends at 80.
                         return a->rect.x + a->rect.cx > b->rect.x + b->rect.cx;
                     });
    for (const CControlTemplate* pRest : listRest) {
        listOrder.push_back(pRest->nID);
    }
    return listOrder;
}

void CDialog::FocusLeaves(int nID) {
    if (m_bRunning && nID != 0 && nID == m_nFocusID) {
        const int nNext = NextTabStop(nID, true);
        // NextTabStop hands back nID when no other stop is usable; the focus is then cleared, as
        // this control has just been disabled or hidden.
        GotoDlgCtrl(nNext == nID ? 0 : nNext);
    }
}

int CDialog::FirstTabStop() const {
    // A screen opens on its first list, where the grower starts choosing.
    const std::vector<int> listOrder = GetTabOrder();
    // The first pass accepts list boxes alone, the second any kind. With an edit before a list,
    // the list is chosen; 0 means no usable stop.
    for (bool bListOnly : {true, false}) {
        for (int nID : listOrder) {
            const CControl& control = GetDlgItem(nID);
            if ((!bListOnly || control.GetKind() == EControlKind::ListBox) &&
                control.IsWindowEnabled() && control.IsWindowVisible()) {
                return nID;
            }
        }
    }
    return 0;
}

int CDialog::NextTabStop(int nFrom, bool bForward) const {
    const std::vector<int> listOrder = GetTabOrder();
    const int nCount = static_cast<int>(listOrder.size());
    auto at = std::find(listOrder.begin(), listOrder.end(), nFrom);
    // A start outside the order is placed so that the first step lands on an end: forward from -1
    // gives index 0, backward from 0 gives the last.
    int nStart = at == listOrder.end() ? (bForward ? -1 : 0) : static_cast<int>(at - listOrder.begin());
    // The final step comes back to the start itself. With an empty order the loop does not run, so
    // there is no division by zero.
    for (int nStep = 1; nStep <= nCount; ++nStep) {
        // The remainder of a negative number is negative in C++, hence the added count: one step
        // back from 0 among 4 gives -1, then 3.
        const int n = ((nStart + (bForward ? nStep : -nStep)) % nCount + nCount) % nCount;
        const CControl& control = GetDlgItem(listOrder[n]);
        if (control.IsWindowEnabled() && control.IsWindowVisible()) {
            return listOrder[n];
        }
    }
    return nFrom;
}
