#pragma once

#include <string>
#include <vector>

#include "platform/Control.h"

constexpr int LB_ERR = -1;

// A single-selection list box. A sorted one (template flag "sort") keeps its
// items in Arabic collated order, so "the first item" is the first in that
// order; an item equal to others in that order goes after them. Texts are
// Windows-1256.
class CListBox : public CControl {
  public:
    using CControl::CControl;

    // Adds the item where the order puts it (at the end when not sorted);
    // returns its index.
    int AddString(const std::string& strItem);
    // Inserts at nIndex (-1: at the end) without sorting; LB_ERR when out of range.
    int InsertString(int nIndex, const std::string& strItem);
    // Removes the item; returns the count left, or LB_ERR when out of range.
    int DeleteString(int nIndex);
    void ResetContent();

    int GetCount() const { return static_cast<int>(m_listItems.size()); }
    // The item's text; empty when out of range.
    std::string GetText(int nIndex) const;
    void GetText(int nIndex, std::string& strItem) const { strItem = GetText(nIndex); }
    std::vector<std::string> GetItems() const;

    // Selected index, or LB_ERR.
    int GetCurSel() const { return m_nCurSel; }
    // Selects nIndex (-1 clears the selection) with no notification; returns
    // LB_ERR when out of range (and for -1, as the list box does).
    int SetCurSel(int nIndex);

    // First item after nStartAfter (-1: from the top) that begins with strPrefix,
    // letter case ignored, wrapping around to the top; LB_ERR when none.
    int FindString(int nStartAfter, const std::string& strPrefix) const;
    // The same for the whole text, letter case ignored.
    int FindStringExact(int nStartAfter, const std::string& strItem) const;

    // The user selects item nIndex (a click or an arrow key): SelChange, on
    // the item already selected too, as the platform's list box tells it.
    bool UserSelect(int nIndex);
    // The user double-clicks item nIndex: its first click selects it
    // (SelChange, as UserSelect), then DblClk.
    bool UserDoubleClick(int nIndex);
    // The second click of a double click on item nIndex, whose first click
    // was given already (a widget that sees the two apart): DblClk.
    bool UserFinishDoubleClick(int nIndex);

    // Enter and Space do what a double-click does where the dialog maps one for
    // this list, else what a click on the selected item does (SelChange); both
    // are the list's own, so they never reach the dialog's default button.
    // Up, Down, Home, End, PageUp and PageDown move the selection (SelChange).
    bool UserKey(EKey nKey) override;

    void Reset() override;

  private:
    struct CItem {
        std::string strText;
        std::string strKey;  // collation key; empty when not sorted
    };
    template <class Match>
    int Find(int nStartAfter, Match match) const;

    std::vector<CItem> m_listItems;
    int m_nCurSel = LB_ERR;
};
