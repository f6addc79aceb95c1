#pragma once

#include <string>

#include "platform/Keys.h"
#include <vector>

class CButton;
class CControl;
class CDialog;
class CEdit;
class CListBox;
class CMSFlexGrid;
class CWebBrowser2;

// The user of a scripted session as each backend has one: what the user sees
// of the waiting dialog's controls, and what the user does to them. The
// headless user reads and drives the models; the Qt user reads the widgets
// as they are drawn and gives them real mouse and key input. A session's
// commands and state lines go through this alone, so both backends answer a
// script alike. Texts are Windows-1256.
class CSessionUser {
  public:
    virtual ~CSessionUser() = default;

    // The dialog the user faces while `waiting` runs its loop: the top modal
    // window's.
    virtual const CDialog& Facing(const CDialog& waiting) const { return waiting; }

    // Before the user looks: whatever the program has left to draw is drawn
    // (a window waiting for the next command is shown whole meanwhile).
    virtual void Settle() {}

    // What is shown.
    virtual bool IsShown(const CControl& control) const = 0;
    virtual bool IsEnabled(const CControl& control) const = 0;
    virtual bool IsChecked(const CButton& button) const = 0;
    virtual bool IsReadOnly(const CEdit& edit) const = 0;
    virtual std::string EditText(const CEdit& edit) const = 0;
    // Items in the order shown, and the index of the highlighted one (-1: none).
    virtual std::vector<std::string> Items(const CListBox& list) const = 0;
    virtual int Highlighted(const CListBox& list) const = 0;
    // Every row, the header rows first, and the current row in the same count.
    virtual std::vector<std::vector<std::string>> Rows(const CMSFlexGrid& grid) const = 0;
    virtual long CurrentRow(const CMSFlexGrid& grid) const = 0;
    // The page shown: a file-system path (UTF-8), '#' and an anchor.
    virtual std::string Location(const CWebBrowser2& browser) const = 0;
    // The page the program made and shows from memory, when it shows one.
    virtual bool ShowsMadePage(const CWebBrowser2& browser) const = 0;
    virtual std::string MadePage(const CWebBrowser2& browser) const = 0;
    // The id of the control the keyboard goes to (0: none).
    virtual int FocusedID(const CDialog& dialog) const = 0;

    // What the user does; false when it did not reach the dialog.
    virtual bool Click(CButton& button) = 0;
    virtual bool Select(CListBox& list, int nItem) = 0;
    virtual bool DoubleClick(CListBox& list, int nItem) = 0;
    // A click on the first cell of a grid row below the header.
    virtual bool ClickRow(CMSFlexGrid& grid, long nRow) = 0;
    // Replaces the edit's text, as typed.
    virtual bool Type(CEdit& edit, const std::string& strText) = 0;
    virtual bool ChooseMenuEntry(CControl& control, int nEntry) = 0;
    virtual bool PressEnter(CDialog& dialog) = 0;
    // A key pressed on the control, which takes the focus first.
    virtual bool PressKey(CControl& control, EKey nKey) = 0;
    virtual bool PressEscape(CDialog& dialog) = 0;
    virtual bool Close(CDialog& dialog) = 0;
};
