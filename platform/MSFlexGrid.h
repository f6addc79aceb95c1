#pragma once

#include <string>
#include <vector>

#include "platform/Control.h"

// Alignment codes of a grid column (SetColAlignment).
enum : short {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9,
};

// The grid: a table of texts whose first rows are fixed (the header; the
// template gives their texts, column count and widths). Row and column
// numbers count the fixed rows. The current row is the row the user last
// clicked, never a fixed one; before any click it is the first row below the
// fixed ones.
class CMSFlexGrid : public CControl {
  public:
    using CControl::CControl;

    // Largest number of rows the grid takes; SetRows beyond it is refused.
    static constexpr long kMaxRows = 100000;

    long GetRows() const { return static_cast<long>(m_listCells.size()); }
    // Growing adds empty rows at the end, shrinking drops the last ones; never
    // below the fixed rows plus one, never above kMaxRows.
    void SetRows(long nRows);
    long GetCols() const { return m_nCols; }
    long GetFixedRows() const { return m_tmpl.nFixedRows; }

    long GetRow() const { return m_nRow; }

    short GetColAlignment(long nCol) const;
    void SetColAlignment(long nCol, short nAlignment);

    // Cell text, Windows-1256; reading out of range gives empty text, writing
    // out of range does nothing.
    std::string GetTextMatrix(long nRow, long nCol) const;
    void SetTextMatrix(long nRow, long nCol, const std::string& strText);

    // Removes a row below the fixed ones; the rows after it move up. The last
    // row below the fixed ones is never removed (the grid keeps one).
    void RemoveItem(long nRow);
    // Asks the widget to show the model again.
    void Refresh();

    // The user clicks a cell: a row below the fixed ones becomes current; Clicked.
    bool UserClickCell(long nRow, long nCol);
    // The user moves to a row with the keyboard (arrows, page keys): a row
    // below the fixed ones becomes current, with no notification (only a
    // click sends Clicked). False for a fixed row or one out of range.
    bool UserMoveToRow(long nRow);
    // Up, Down, Home, End, PageUp and PageDown move the current row; Enter and
    // Space are a click on it.
    bool UserKey(EKey nKey) override;

    void Reset() override;

  private:
    std::vector<std::vector<std::string>> m_listCells;
    std::vector<short> m_listAlign;
    long m_nCols = 0;
    long m_nRow = 0;
};
