#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Button.h"
#include "platform/DateTimeCtrl.h"
#include "platform/DialogTemplate.h"
#include "platform/Edit.h"
#include "platform/ImageCtrl.h"
#include "platform/ListBox.h"
#include "platform/MSFlexGrid.h"
#include "platform/Static.h"
#include "platform/WebBrowser2.h"

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// A modal dialog built from a template. The controls exist from construction
// (so a screen may bind references to them in its member initialisers) and
// keep their state after the run, for the caller to read; DoModal resets them
// to the template's state before it shows the dialog.
//
// A screen derives from CDialog, maps its handlers in its constructor
// (OnClicked(1113, [this] { OnAbout(); })) and overrides OnInitDialog, OnOK
// and OnCancel where it needs to. The keys:
//   Enter   the focused push button is clicked; otherwise the default button
//           (template flag "default", else the control with id IDOK), unless
//           it is disabled or hidden; with no such control, OnOK.
//           Enter on a list box or the grid is the control's own
//           (CControl::UserKey): it never ends the dialog.
//   Escape  QueryCancel, then OnCancel. So does closing the window.
//   Tab     the next control in reading order (GetTabOrder).
// A click on a push button runs its mapped handler; ids IDOK and IDCANCEL
// without a handler of their own run OnOK and OnCancel.
class CDialog {
  public:
    using CHandler = std::function<void()>;

    // From the embedded template with this id. A missing or broken template
    // leaves a dialog with no controls whose DoModal returns -1.
    explicit CDialog(int nIDTemplate);
    explicit CDialog(const CDialogTemplate& tmpl);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally through the current backend and returns the
    // value given to EndDialog; -1 when the template was missing or broken.
    int DoModal();
    // Ends the modal run with nResult once the current handler returns.
    void EndDialog(int nResult);
    // Ends a run that its driver leaves open as a cancellation: the screen's
    // own OnCancel first (it may have something to do), then EndDialog(IDCANCEL)
    // if that left it open.
    void EndAsCancelled();

    // Runs when the dialog opens, before the user can act. Return true to put
    // the focus on the first tab-stop control, false when it was set here.
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // The user asks to leave by Escape or the close box: false keeps the dialog
    // open (a screen asks first when work would be lost). A cancellation from
    // outside the user's hands (a session's end of input) does not ask.
    virtual bool QueryCancel() { return true; }

    // Controls by id. Asking for an id the template lacks, or for the wrong
    // kind, is a programming error: std::logic_error naming dialog and id.
    CControl& GetDlgItem(int nID) const;
    CButton& GetButton(int nID) const { return Get<CButton>(nID); }
    CStatic& GetStatic(int nID) const { return Get<CStatic>(nID); }
    CEdit& GetEdit(int nID) const { return Get<CEdit>(nID); }
    CListBox& GetListBox(int nID) const { return Get<CListBox>(nID); }
    CDateTimeCtrl& GetDateTime(int nID) const { return Get<CDateTimeCtrl>(nID); }
    CMSFlexGrid& GetGrid(int nID) const { return Get<CMSFlexGrid>(nID); }
    CWebBrowser2& GetBrowser(int nID) const { return Get<CWebBrowser2>(nID); }
    CImageCtrl& GetImage(int nID) const { return Get<CImageCtrl>(nID); }
    bool HasDlgItem(int nID) const;
    // Every control, unaddressed ones included, in template order.
    const std::vector<std::unique_ptr<CControl>>& GetControls() const { return m_listControls; }

    // Text of a control by id (Windows-1256), as the platform's helpers do.
    std::string GetDlgItemText(int nID) const { return GetDlgItem(nID).GetWindowText(); }
    void SetDlgItemText(int nID, const std::string& strText) {
        GetDlgItem(nID).SetWindowText(strText);
    }

    // Handlers per control notification; a later mapping replaces an earlier one.
    void OnNotify(int nID, ENotify nNotify, CHandler handler);
    void OnClicked(int nID, CHandler handler) {
        OnNotify(nID, ENotify::Clicked, std::move(handler));
    }
    void OnSelChange(int nID, CHandler handler) {
        OnNotify(nID, ENotify::SelChange, std::move(handler));
    }
    void OnDblClk(int nID, CHandler handler) { OnNotify(nID, ENotify::DblClk, std::move(handler)); }
    void OnChange(int nID, CHandler handler) { OnNotify(nID, ENotify::Change, std::move(handler)); }
    void OnMenuCommand(int nID, CHandler handler) {
        OnNotify(nID, ENotify::MenuCommand, std::move(handler));
    }

    const CDialogTemplate& GetTemplate() const { return m_tmpl; }
    int GetTemplateID() const { return m_tmpl.nID; }
    // Caption (Windows-1256); starts as the template's.
    const std::string& GetWindowText() const { return m_strCaption; }
    void SetWindowText(const std::string& strCaption);
    // Puts the window in the middle of the desktop (a template with the style
    // "center" opens there anyway).
    void CenterWindow();
    bool IsTemplateValid() const { return m_bTemplateValid; }
    // Why the template could not be used, for the backend's loud failure.
    const std::string& GetTemplateError() const { return m_strTemplateError; }

    // State of the run: inside DoModal, and EndDialog called.
    bool IsRunning() const { return m_bRunning; }
    bool IsEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }
    // The dialog the user can act on now: the innermost running one.
    bool IsActive() const;
    static CDialog* GetActiveDialog();

    // The user's keys and focus (backends and scripts); false when the dialog
    // is not the active one.
    bool UserPressEnter();
    // A key pressed on control nID: the focus moves there, then Escape and Tab
    // are the dialog's, the control takes what it knows (CControl::UserKey),
    // and Enter it does not take is UserPressEnter. False when the dialog is
    // not active or the control cannot hold the focus now.
    bool UserPressKey(int nID, EKey nKey);
    bool UserPressEscape();
    bool UserClose() { return UserPressEscape(); }
    // The ids of the controls Tab visits, in order: the template's "taborder"
    // when it has one, else its reading order (top to bottom, right to left
    // along a line); only controls that can hold the focus.
    std::vector<int> GetTabOrder() const;
    // Whether the screen mapped a handler for this notification.
    bool HasHandler(int nID, ENotify nNotify) const { return m_mapHandlers.count({nID, nNotify}) != 0; }
    bool UserFocus(int nID);
    // Id of the focused control, or 0 when none has the focus.
    int GetFocusID() const { return m_nFocusID; }
    // Focus from code (CControl::SetFocus) with no notification.
    void GotoDlgCtrl(int nID);

    // Called by controls: control nID can no longer take input (disabled or
    // hidden); if it had the focus, the focus goes on to the next control in
    // tab order, as the keyboard would find it.
    void FocusLeaves(int nID);
    // Called by controls: a notification from control nID.
    void Notify(int nID, ENotify nNotify);

    // Backend only: observes the dialog's own changes (caption, focus, end).
    class IDialogView {
      public:
        virtual ~IDialogView() = default;
        virtual void OnCaptionChanged() = 0;
        virtual void OnFocusChanged() = 0;
        virtual void OnEnded() = 0;
        virtual void OnCenter() {}
    };
    void SetView(IDialogView* pView) { m_pView = pView; }

  private:
    template <class T>
    T& Get(int nID) const;
    void Build();
    void Command(int nID);
    int FirstTabStop() const;
    int NextTabStop(int nFrom, bool bForward) const;

    CDialogTemplate m_tmpl;
    bool m_bTemplateValid = false;
    std::string m_strTemplateError;
    std::string m_strCaption;
    std::vector<std::unique_ptr<CControl>> m_listControls;
    std::map<int, CControl*> m_mapByID;
    std::map<std::pair<int, ENotify>, CHandler> m_mapHandlers;
    bool m_bRunning = false;
    bool m_bEnded = false;
    int m_nResult = 0;
    int m_nFocusID = 0;
    IDialogView* m_pView = nullptr;
};
