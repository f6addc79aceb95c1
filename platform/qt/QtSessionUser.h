#pragma once

#include <Qt>

#include "platform/SessionUser.h"

class CQtSessionBackend;
class QWidget;

// A session's user on the real widgets: reads what each widget shows (never
// the models) and acts as a person would, with synthetic mouse and key
// events: a click at the middle of the button, item or cell (scrolled into
// view first), a double click, keys typed into an edit, Enter and Escape to
// the focused widget, the close box as the window's close event, a context
// menu opened by its key and its entry clicked.
class CQtSessionUser : public CSessionUser {
  public:
    explicit CQtSessionUser(CQtSessionBackend& backend) : m_backend(backend) {}

    const CDialog& Facing(const CDialog& waiting) const override;
    void Settle() override;

    bool IsShown(const CControl& control) const override;
    bool IsEnabled(const CControl& control) const override;
    bool IsChecked(const CButton& button) const override;
    bool IsReadOnly(const CEdit& edit) const override;
    std::string EditText(const CEdit& edit) const override;
    std::vector<std::string> Items(const CListBox& list) const override;
    int Highlighted(const CListBox& list) const override;
    std::vector<std::vector<std::string>> Rows(const CMSFlexGrid& grid) const override;
    long CurrentRow(const CMSFlexGrid& grid) const override;
    std::string Location(const CWebBrowser2& browser) const override;
    bool ShowsMadePage(const CWebBrowser2& browser) const override;
    std::string MadePage(const CWebBrowser2& browser) const override;
    int FocusedID(const CDialog& dialog) const override;

    bool Click(CButton& button) override;
    bool Select(CListBox& list, int nItem) override;
    bool DoubleClick(CListBox& list, int nItem) override;
    bool ClickRow(CMSFlexGrid& grid, long nRow) override;
    bool Type(CEdit& edit, const std::string& strText) override;
    bool ChooseMenuEntry(CControl& control, int nEntry) override;
    bool PressEnter(CDialog& dialog) override;
    bool PressEscape(CDialog& dialog) override;
    bool Close(CDialog& dialog) override;

    // A named key (QtKeys.h) pressed on the control's widget, focused first
    // as a person would with Tab.
    bool PressKey(CControl& control, EKey nKey) override;
    bool PressKey(CControl& control, const std::string& strName);

  private:
    QWidget* Widget(const CControl& control) const;
    QWidget* Window(const CDialog& dialog) const;
    // The dialog's window made the active one; the control's widget in it.
    QWidget* Front(const CDialog& dialog);
    QWidget* Reach(const CControl& control);
    // After the input has been delivered: what it made the program do wrong.
    bool Delivered();
    // The key pressed on the focused widget of the dialog's window, brought to the front.
    bool PressOnFront(CDialog& dialog, Qt::Key nKey);

    CQtSessionBackend& m_backend;
};
