/*
 * Holds a table of texts, one alignment per column and a current row, and reports each alteration
 * through Changed. Row limits keep at least one row below the fixed ones, and m_nRow is pulled
 * back when rows go away, so it stays on an existing row. Clicks and Enter or Space send Clicked,
 * while the movement keys go through UserMoveToRow and only report a new selection.
 */
#include "platform/MSFlexGrid.h"

#include <algorithm>

void CMSFlexGrid::SetRows(long nRows) {
    if (nRows < GetFixedRows() + 1 || nRows > kMaxRows) {
        return;
    }
    // Rows that remain keep their texts. New ones get m_nCols empty cells, since the cell methods
    // check a column against m_nCols and not against the row's own length.
    m_listCells.resize(static_cast<std::size_t>(nRows),
                       std::vector<std::string>(static_cast<std::size_t>(m_nCols)));
    if (m_nRow >= nRows) {
        m_nRow = nRows - 1;
    }
    Changed(EModelChange::ItemsReset);
}

short CMSFlexGrid::GetColAlignment(long nCol) const {
    if (nCol < 0 || nCol >= m_nCols) {
        return flexAlignGeneral;
    }
    return m_listAlign[static_cast<std::size_t>(nCol)];
}

void CMSFlexGrid::SetColAlignment(long nCol, short nAlignment) {
    if (nCol < 0 || nCol >= m_nCols || nAlignment < flexAlignLeftTop ||
        nAlignment > flexAlignGeneral) {
        return;
    }
    m_listAlign[static_cast<std::size_t>(nCol)] = nAlignment;
    // An alignment belongs to a whole column, so -1 is passed in place of a cell number.
    Changed(EModelChange::Cell, -1);
}

std::string CMSFlexGrid::GetTextMatrix(long nRow, long nCol) const {
    if (nRow < 0 || nRow >= GetRows() || nCol < 0 || nCol >= m_nCols) {
        return {};
    }
    return m_listCells[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nCol)];
}

void CMSFlexGrid::SetTextMatrix(long nRow, long nCol, const std::string& strText) {
    if (nRow < 0 || nRow >= GetRows() || nCol < 0 || nCol >= m_nCols) {
        return;
    }
    m_listCells[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nCol)] = strText;
    // Cells are numbered row by row: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9.
    Changed(EModelChange::Cell, static_cast<int>(nRow * m_nCols + nCol));
}

void CMSFlexGrid::RemoveItem(long nRow) {
    if (nRow < GetFixedRows() || nRow >= GetRows() || GetRows() <= GetFixedRows() + 1) {
        return;
    }
    m_listCells.erase(m_listCells.begin() + nRow);
    // Needed only when the current row was the last one; otherwise the number stays and now means
    // the row that moved up.
    if (m_nRow >= GetRows()) {
        m_nRow = GetRows() - 1;
    }
    Changed(EModelChange::ItemsReset);
}

void CMSFlexGrid::Refresh() {
    Changed(EModelChange::ItemsReset);
}

bool CMSFlexGrid::UserClickCell(long nRow, long nCol) {
    if (!AcceptsUserInput() || nRow < 0 || nRow >= GetRows() || nCol < 0 || nCol >= m_nCols) {
        return false;
    }
    // A click on a fixed row leaves the current row alone, yet still takes the focus and sends
    // Clicked.
    if (nRow >= GetFixedRows() && m_nRow != nRow) {
        m_nRow = nRow;
        Changed(EModelChange::Selection, static_cast<int>(nRow));
    }
    SetFocus();
    Notify(ENotify::Clicked);
    return true;
}

bool CMSFlexGrid::UserMoveToRow(long nRow) {
    if (!AcceptsUserInput() || nRow < GetFixedRows() || nRow >= GetRows()) {
        return false;
    }
    if (m_nRow != nRow) {
        m_nRow = nRow;
        Changed(EModelChange::Selection, static_cast<int>(nRow));
    }
    return true;
}

bool CMSFlexGrid::UserKey(EKey nKey) {
    const long nFirst = GetFixedRows();
    const long nLast = GetRows() - 1;
    // A height of 100 gives 100 / 10 - 2 = 8 rows; small grids still move by at least 1.
    const long nPage = std::max(1, m_tmpl.rect.cy / 10 - 2);
    long nRow = std::max(m_nRow, nFirst);
    switch (nKey) {
        case EKey::Enter:
        case EKey::Space:
            // What a click on the current row does; never the dialog's Enter.
            if (AcceptsUserInput() && m_nRow >= nFirst && m_nRow <= nLast) {
                Notify(ENotify::Clicked);
            }
            return true;
        case EKey::Up:
            --nRow;
            break;
        case EKey::Down:
            ++nRow;
            break;
        case EKey::Home:
            nRow = nFirst;
            break;
        case EKey::End:
            nRow = nLast;
            break;
        case EKey::PageUp:
            nRow -= nPage;
            break;
        case EKey::PageDown:
            nRow += nPage;
            break;
        default:
            return false;
    }
    // The clamp stops a page step at the first or last row below the fixed ones. The key counts as
    // handled even when the row does not move.
    if (nLast >= nFirst) {
        UserMoveToRow(std::clamp(nRow, nFirst, nLast));
    }
    return true;
}

void CMSFlexGrid::Reset() {
    CControl::Reset();
    // The column count is set first because the cells and alignments are sized from it.
    m_nCols = m_tmpl.nCols;
    m_listCells.assign(static_cast<std::size_t>(m_tmpl.nRows),
                       std::vector<std::string>(static_cast<std::size_t>(m_nCols)));
    // The template's texts go into row 0 only, and only when there is a fixed row to hold them.
    for (std::size_t c = 0; c < m_tmpl.listTexts.size() && m_tmpl.nFixedRows > 0; ++c) {
        m_listCells[0][c] = m_tmpl.listTexts[c];
    }
    m_listAlign.assign(static_cast<std::size_t>(m_nCols), flexAlignGeneral);
    m_nRow = m_tmpl.nFixedRows;
    Changed(EModelChange::ItemsReset);
}
