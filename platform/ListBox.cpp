/*
 * Keeps a list of items and one selected index in step, and turns user actions into notifications.
 * Calls by the program alter the model and report it through Changed alone; the User methods first
 * check AcceptsUserInput, then select through SetCurSel where needed and add Notify. Inserting and
 * deleting shift m_nCurSel before Changed goes out, so the selection is already right when the
 * change is reported.
 */
#include "platform/ListBox.h"

#include <algorithm>

#include "platform/Collator.h"
#include "platform/Dialog.h"
#include "platform/Text.h"

int CListBox::AddString(const std::string& strItem) {
    if (!m_tmpl.bSort) {
        return InsertString(-1, strItem);
    }
    CItem item{strItem, CCollator::Arabic().SortKey(strItem)};
    // After the items that sort equal, so equal texts keep their order of adding.
    auto at = std::upper_bound(m_listItems.begin(), m_listItems.end(), item,
                               [](const CItem& a, const CItem& b) { return a.strKey < b.strKey; });
    int nIndex = static_cast<int>(at - m_listItems.begin());
    m_listItems.insert(at, std::move(item));
    // An item put at or before the selected one pushes it down: with 2 selected, an insert at 2
    // makes it 3. No selection is -1, below every index, so it stays -1.
    if (m_nCurSel >= nIndex) {
        ++m_nCurSel;
    }
    Changed(EModelChange::ItemInserted, nIndex);
    return nIndex;
}

int CListBox::InsertString(int nIndex, const std::string& strItem) {
    if (nIndex == -1) {
        nIndex = GetCount();
    }
    // An index equal to the count is allowed and appends.
    if (nIndex < 0 || nIndex > GetCount()) {
        return LB_ERR;
    }
    // The key is made even though the caller picks the place, because AddString later runs a
    // binary search over the keys. That search counts on the place given here fitting the sorted
    // order.
    std::string strKey = m_tmpl.bSort ? CCollator::Arabic().SortKey(strItem) : std::string();
    m_listItems.insert(m_listItems.begin() + nIndex, CItem{strItem, std::move(strKey)});
    if (m_nCurSel >= nIndex) {
        ++m_nCurSel;
    }
    Changed(EModelChange::ItemInserted, nIndex);
    return nIndex;
}

int CListBox::DeleteString(int nIndex) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return LB_ERR;
    }
    m_listItems.erase(m_listItems.begin() + nIndex);
    // Deleting the selected item leaves none selected, and no neighbour takes over. With 3
    // selected, deleting 1 makes it 2.
    if (m_nCurSel == nIndex) {
        m_nCurSel = LB_ERR;
    } else if (m_nCurSel > nIndex) {
        --m_nCurSel;
    }
    Changed(EModelChange::ItemRemoved, nIndex);
    return GetCount();
}

void CListBox::ResetContent() {
    m_listItems.clear();
    m_nCurSel = LB_ERR;
    Changed(EModelChange::ItemsReset);
}

std::string CListBox::GetText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return {};
    }
    return m_listItems[nIndex].strText;
}

std::vector<std::string> CListBox::GetItems() const {
    std::vector<std::string> items;
    items.reserve(m_listItems.size());
    for (const auto& item : m_listItems) {
        items.push_back(item.strText);
    }
    return items;
}

int CListBox::SetCurSel(int nIndex) {
    if (nIndex < -1 || nIndex >= GetCount()) {
        return LB_ERR;
    }
    // Selecting the same index again reports no change.
    if (m_nCurSel != nIndex) {
        m_nCurSel = nIndex;
        Changed(EModelChange::Selection, nIndex);
    }
    return nIndex == -1 ? LB_ERR : nIndex;
}

// Shared search loop of FindString and FindStringExact, which differ only in the match they pass.
template <class Match>
int CListBox::Find(int nStartAfter, Match match) const {
    int nCount = GetCount();
    if (nCount == 0) {
        return LB_ERR;
    }
    int nFirst = (nStartAfter < 0 || nStartAfter >= nCount) ? 0 : nStartAfter + 1;
    for (int i = 0; i < nCount; ++i) {
        // With 5 items and a start after 3, the order is 4, 0, 1, 2, 3. The starting item is thus
        // tried last and can be the one returned.
        int n = (nFirst + i) % nCount;
        if (match(m_listItems[n].strText)) {
            return n;
        }
    }
    return LB_ERR;
}

int CListBox::FindString(int nStartAfter, const std::string& strPrefix) const {
    return Find(nStartAfter, [&](const std::string& s) { return StartsWithNoCase(s, strPrefix); });
}

int CListBox::FindStringExact(int nStartAfter, const std::string& strItem) const {
    return Find(nStartAfter, [&](const std::string& s) { return EqualsNoCase(s, strItem); });
}

bool CListBox::UserSelect(int nIndex) {
    if (!AcceptsUserInput() || nIndex < 0 || nIndex >= GetCount()) {
        return false;
    }
    // The selection is set before Notify, so a SelChange handler reading GetCurSel gets the new
    // item.
    SetCurSel(nIndex);
    SetFocus();
    Notify(ENotify::SelChange);
    return true;
}

bool CListBox::UserKey(EKey nKey) {
    if (!AcceptsUserInput()) {
        return false;
    }
    const int nLast = GetCount() - 1;
    // About as many items as the list shows at once (an item is 8 units high).
    const int nPage = std::max(1, m_tmpl.rect.cy / 8 - 1);
    int nTarget = m_nCurSel;
    switch (nKey) {
        case EKey::Enter:
        case EKey::Space:
            if (m_nCurSel != LB_ERR) {
                Notify(m_dialog.HasHandler(GetDlgCtrlID(), ENotify::DblClk) ? ENotify::DblClk
                                                                            : ENotify::SelChange);
            }
            return true;
        case EKey::Up:
            // With nothing selected, Up, Down and both page keys all go to the first item.
            nTarget = m_nCurSel == LB_ERR ? 0 : m_nCurSel - 1;
            break;
        case EKey::Down:
            nTarget = m_nCurSel == LB_ERR ? 0 : m_nCurSel + 1;
            break;
        case EKey::Home:
            nTarget = 0;
            break;
        case EKey::End:
            nTarget = nLast;
            break;
        case EKey::PageUp:
            nTarget = m_nCurSel == LB_ERR ? 0 : m_nCurSel - nPage;
            break;
        case EKey::PageDown:
            nTarget = m_nCurSel == LB_ERR ? 0 : m_nCurSel + nPage;
            break;
        default:
            return false;
    }
    // An empty list has nLast -1, and std::clamp needs its lower bound no higher than its upper
    // one. The key still counts as handled. Up on item 0 clamps back to 0 and so sends no
    // SelChange.
    if (nLast >= 0) {
        nTarget = std::clamp(nTarget, 0, nLast);
        if (nTarget != m_nCurSel) {
            UserSelect(nTarget);
        }
    }
    return true;
}

bool CListBox::UserDoubleClick(int nIndex) {
    if (!AcceptsUserInput() || nIndex < 0 || nIndex >= GetCount()) {
        return false;
    }
    // The first click of the two, heard even on the item already selected.
    UserSelect(nIndex);
    // The selection-change handler may have closed the dialog or refilled the list.
    if (AcceptsUserInput()) {
        UserFinishDoubleClick(nIndex);
    }
    return true;
}

bool CListBox::UserFinishDoubleClick(int nIndex) {
    if (!AcceptsUserInput() || nIndex < 0 || nIndex >= GetCount()) {
        return false;
    }
    Notify(ENotify::DblClk);
    return true;
}

void CListBox::Reset() {
    CControl::Reset();
    ResetContent();
}
