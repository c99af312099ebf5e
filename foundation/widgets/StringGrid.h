#pragma once
// The string grid every window fills by code. Rows and columns count as in
// the bookkeeping screens: row 0 (and any further fixed rows) are header rows
// inside the grid, so cell(col, 1) is the first data row. Cells hold text;
// hidden columns (width 0) keep ids, codes and change marks.
//
// Fixed rows and columns look like headers, are never edited and never become
// the current cell by mouse or keyboard; a click on one still emits
// cellClicked (a click on a column title sorts in several windows). Qt's own
// header sections are hidden. Editing is off until a window turns it on with
// setEditTriggers, as the bookkeeping grids are read-only by default.
//
// A grid whose fixed rows are frozen keeps them at its top while the rows
// below scroll (titles and total rows of a long list); they are drawn with
// the grid's own delegates and scroll sideways with the columns.
//
// In a grid whose fixed rows are frozen the user may also be let widen or
// narrow a column by dragging its border in the band.
//
// A grid whose fixed columns are frozen keeps them at its left while the
// columns to their right scroll sideways (a ledger's date, number and entry
// text beside its many figure columns); they scroll up and down with the rows.

#include <QTableWidget>

class FrozenColsPane;
class QStyleOptionViewItem;

class StringGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit StringGrid(QWidget* parent = nullptr);

  int fixedRows() const { return m_fixedRows; }
  void setFixedRows(int n);
  int fixedCols() const { return m_fixedCols; }
  void setFixedCols(int n);
  bool fixedRowsFrozen() const { return m_frozen; }
  void setFixedRowsFrozen(bool on);
  bool columnsResizable() const { return m_resizable; }
  void setColumnsResizable(bool on);
  bool fixedColsFrozen() const { return m_frozenCols != nullptr; }
  void setFixedColsFrozen(bool on);
  // Width of the frozen fixed columns that show; 0 when they are not frozen.
  int frozenWidth() const;
  // Whether the cell lies in a fixed row or a fixed column.
  bool isFixedCell(int col, int row) const { return row < m_fixedRows || col < m_fixedCols; }

  // Text of a cell; empty outside the grid.
  QString cell(int col, int row) const;
  // Sets a cell's text; outside the grid nothing happens.
  void setCell(int col, int row, const QString& text);
  // All texts of a row, one per column; empty outside the grid.
  QStringList rowTexts(int row) const;
  // Column i takes texts[i]; columns beyond the list become empty, texts
  // beyond the last column are ignored.
  void setRowTexts(int row, const QStringList& texts);
  // Rows from firstRow on take the lists as setRowTexts does, with one change
  // signal for the block (rows beyond the grid are ignored).
  void setRowsTexts(int firstRow, const QList<QStringList>& rows);

  // Width 0 hides a column; a positive width shows it at that width.
  int colWidth(int col) const;
  void setColWidth(int col, int width);

  // Empties every cell of the non-fixed rows and leaves fixedRows + 1 rows.
  void clearRows();

  // Writes the text of the editor open on the current cell into the cell, as
  // leaving the cell does (a button pressed by its shortcut takes no focus).
  void commitEditor();

 Q_SIGNALS:
  // A user's edit was written into the cell (not emitted for setCell).
  void cellEdited(int col, int row, const QString& text);

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 public:
  // A cell shown under the frozen columns is brought out to their right.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  friend class StringGridDelegate;
  friend class FrozenRowsHeader;
  friend class FrozenColsPane;
  bool isFixedIndex(const QModelIndex& index) const;
  // Gives the fixed cells of the given rows and columns their header items.
  void styleFixedRange(int firstRow, int lastRow, int firstCol, int lastCol);
  void restyleAfterChange(int oldRows, int oldCols);
  // Height of the frozen band: the fixed rows that are not hidden.
  int frozenHeight() const;
  // Draws the fixed rows into the band (its painter, in band coordinates).
  void paintFrozenRows(QPainter& painter, const QRect& area) const;
  // Draws one cell as the grid draws it (its delegate and grid lines).
  void paintCell(QPainter& painter, const QStyleOptionViewItem& base, const QModelIndex& index,
                 const QRect& cellRect) const;
  // Places the pane of frozen columns over the left of the grid.
  void placeFrozenCols();
  // The fixed cell under a point of the band; invalid outside one.
  QModelIndex frozenIndexAt(const QPoint& pos) const;

  int m_fixedRows = 1;
  int m_fixedCols = 0;
  bool m_frozen = false;
  bool m_resizable = false;
  FrozenColsPane* m_frozenCols = nullptr;
  QPersistentModelIndex m_pressedFixed;
};
