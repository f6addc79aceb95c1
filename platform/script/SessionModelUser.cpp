/*
 * Lets a session read and work dialogs through the control models alone, with no real widgets.
 * Queries return what the model holds at that moment, and actions go to the matching User...
 * operation, whose bool comes back unchanged so that the caller can tell whether the action took
 * place. Nothing is cached between calls.
 */
#include "platform/script/SessionModelUser.h"

#include "platform/Dialog.h"

bool CSessionModelUser::IsShown(const CControl& control) const {
    return control.IsWindowVisible();
}

bool CSessionModelUser::IsEnabled(const CControl& control) const {
    return control.IsWindowEnabled();
}

bool CSessionModelUser::IsChecked(const CButton& button) const {
    // Any nonzero check state counts as checked, so 2 does as well as 1.
    return button.GetCheck() != 0;
}

bool CSessionModelUser::IsReadOnly(const CEdit& edit) const {
    return edit.IsReadOnly();
}

std::string CSessionModelUser::EditText(const CEdit& edit) const {
    // The text is handed on as the control gives it; no conversion to UTF-8 happens here.
    return edit.GetWindowText();
}

std::vector<std::string> CSessionModelUser::Items(const CListBox& list) const {
    return list.GetItems();
}

int CSessionModelUser::Highlighted(const CListBox& list) const {
    return list.GetCurSel();
}

std::vector<std::vector<std::string>> CSessionModelUser::Rows(const CMSFlexGrid& grid) const {
    std::vector<std::vector<std::string>> rows;
    for (long nRow = 0; nRow < grid.GetRows(); ++nRow) {
        // The reference stays good while the row is filled, since rows grows again only on the
        // next pass. The result is indexed [row][column] from 0: a grid of 3 rows and 2 columns
        // gives 3 vectors of 2 strings.
        std::vector<std::string>& cells = rows.emplace_back();
        for (long nCol = 0; nCol < grid.GetCols(); ++nCol)
            cells.push_back(grid.GetTextMatrix(nRow, nCol));
    }
    return rows;
}

long CSessionModelUser::CurrentRow(const CMSFlexGrid& grid) const {
    return grid.GetRow();
}

std::string CSessionModelUser::Location(const CWebBrowser2& browser) const {
    return browser.GetLocationURL();
}

bool CSessionModelUser::ShowsMadePage(const CWebBrowser2& browser) const {
    return browser.HasContent();
}

std::string CSessionModelUser::MadePage(const CWebBrowser2& browser) const {
    // HasContent is not consulted here; ShowsMadePage answers that separately.
    return browser.GetContent();
}

bool CSessionModelUser::Click(CButton& button) {
    return button.UserClick();
}

bool CSessionModelUser::Select(CListBox& list, int nItem) {
    return list.UserSelect(nItem);
}

bool CSessionModelUser::DoubleClick(CListBox& list, int nItem) {
    return list.UserDoubleClick(nItem);
}

bool CSessionModelUser::ClickRow(CMSFlexGrid& grid, long nRow) {
    // A row is clicked through its cell in column 0.
    return grid.UserClickCell(nRow, 0);
}

bool CSessionModelUser::Type(CEdit& edit, const std::string& strText) {
    return edit.UserType(strText);
}

bool CSessionModelUser::ChooseMenuEntry(CControl& control, int nEntry) {
    return control.UserChooseMenuEntry(nEntry);
}

bool CSessionModelUser::PressEnter(CDialog& dialog) {
    return dialog.UserPressEnter();
}

bool CSessionModelUser::PressEscape(CDialog& dialog) {
    return dialog.UserPressEscape();
}

bool CSessionModelUser::Close(CDialog& dialog) {
    return dialog.UserClose();
}

int CSessionModelUser::FocusedID(const CDialog& dialog) const {
    return dialog.GetFocusID();
}

bool CSessionModelUser::PressKey(CControl& control, EKey nKey) {
    // Keys go through the parent dialog, which gets the control's id rather than the control
    // itself.
    return control.GetParent().UserPressKey(control.GetDlgCtrlID(), nKey);
}
