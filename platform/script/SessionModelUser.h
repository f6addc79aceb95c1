/*
 * Declares the user that a headless session acts through. It adds no fields, so one object can
 * serve any number of dialogs, and CJsonSession keeps one as its default user while its headless
 * Run makes another. Settle and Facing, which CJsonSession also calls, are not overridden here, so
 * the base class versions apply.
 */
#pragma once

#include "platform/SessionUser.h"

// The headless session's user: sees the control models and acts through
// their User... operations.
class CSessionModelUser : public CSessionUser {
  public:
    // The queries are const and take const controls: writing a state line must not change the
    // dialog it describes.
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

    // CJsonSession::PrintCommand relies on this result: false makes it refuse the command.
    bool Click(CButton& button) override;
    bool Select(CListBox& list, int nItem) override;
    bool DoubleClick(CListBox& list, int nItem) override;
    bool ClickRow(CMSFlexGrid& grid, long nRow) override;
    bool Type(CEdit& edit, const std::string& strText) override;
    bool ChooseMenuEntry(CControl& control, int nEntry) override;
    bool PressEnter(CDialog& dialog) override;
    bool PressKey(CControl& control, EKey nKey) override;
    bool PressEscape(CDialog& dialog) override;
    bool Close(CDialog& dialog) override;
};
