#pragma once

#include <string>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/Keys.h"

class CDialog;
class CControl;

// Notifications a control sends its dialog; the dialog calls the handler the
// screen mapped for (control id, notification).
enum class ENotify {
    Clicked,      // push button, radio, check box; grid cell click
    SelChange,    // list box: the user changed the selection
    DblClk,       // list box: the user double-clicked an item
    Change,       // edit: the user changed the text; date picker: the user changed the date
    MenuCommand,  // any control: the user chose an entry of its context menu
};

// What changed in a model, for the backend's widget to catch up.
enum class EModelChange {
    State,         // enabled, visible, text, check, read-only
    ItemInserted,  // list box: nIndex
    ItemRemoved,   // list box: nIndex
    ItemsReset,    // list box emptied; grid resized or rebuilt
    Selection,     // list box selection; grid current row
    Cell,          // grid: one cell (nIndex = row * columns + column) or alignment
    Content,       // browser address, date picker value, image picture
};

// The backend's widget for one control. Models call it after they changed;
// it must not call back into the model's user operations while it updates.
class IControlView {
  public:
    virtual ~IControlView() = default;
    virtual void OnModelChanged(const CControl& control, EModelChange nChange, int nIndex) = 0;
};

// A control addressed by id: a model that the backend shows. Programmatic
// changes (Set..., Add..., EnableWindow) never raise notifications; the
// User... operations are what a user does, change the model and notify the
// dialog. User operations act only while the dialog is the active modal one
// and the control is enabled and visible, and return false otherwise.
class CControl {
  public:
    CControl(CDialog& dialog, const CControlTemplate& tmpl);
    virtual ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    int GetDlgCtrlID() const { return m_tmpl.nID; }
    EControlKind GetKind() const { return m_tmpl.nKind; }
    const CControlTemplate& GetTemplate() const { return m_tmpl; }
    CDialog& GetParent() const { return m_dialog; }

    bool IsWindowEnabled() const { return m_bEnabled; }
    void EnableWindow(bool bEnable = true);
    bool IsWindowVisible() const { return m_bVisible; }
    void ShowWindow(bool bShow);
    // Caption or text, Windows-1256.
    const std::string& GetWindowText() const { return m_strText; }
    void SetWindowText(const std::string& strText);

    // Moves the dialog's focus here (no notification).
    void SetFocus();
    bool HasFocus() const;
    // Whether the user can reach the control now (enabled, visible, dialog active).
    bool AcceptsUserInput() const;

    // The context menu the screen gives the control (Windows-1256 entries,
    // none by default): the backend offers it where the user asks for one
    // (right click, the menu key, Shift+F10). Like the handlers, it is the
    // screen's and survives Reset.
    void SetContextMenu(std::vector<std::string> listEntries);
    const std::vector<std::string>& GetContextMenu() const { return m_listMenu; }
    // The user chooses entry nEntry of the context menu: MenuCommand, with
    // GetMenuCommand() telling which entry until the next choice.
    bool UserChooseMenuEntry(int nEntry);
    int GetMenuCommand() const { return m_nMenuCommand; }

    // The user presses a key while the control has the focus (see
    // CDialog::UserPressKey, which moves the focus here first). False when the
    // key means nothing to this kind of control and the dialog takes it.
    virtual bool UserKey(EKey /*nKey*/) { return false; }

    // Back to the template's state; DoModal does this before every run.
    virtual void Reset();

    // Backend only: the widget that shows this model, or null.
    void SetView(IControlView* pView) { m_pView = pView; }
    IControlView* GetView() const { return m_pView; }

  protected:
    void Changed(EModelChange nChange, int nIndex = -1) const;
    void Notify(ENotify nNotify);

    CDialog& m_dialog;
    const CControlTemplate m_tmpl;
    std::string m_strText;

  private:
    bool m_bEnabled = true;
    bool m_bVisible = true;
    IControlView* m_pView = nullptr;
    std::vector<std::string> m_listMenu;
    int m_nMenuCommand = -1;
};
