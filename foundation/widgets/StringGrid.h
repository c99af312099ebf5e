#pragma once
// The string grid every window fills by code. Its texts live in a model of its
// own (no object per cell), so a long ledger fills fast; colours, alignment
// and flags of single cells go through the cell functions below. Rows and
// columns count as in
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

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <vector>

class FrozenColsPane;
class QStyleOptionViewItem;

// The texts of a StringGrid, one string list per row, with whatever colours,
// alignment or flags a window gave single cells. A cell costs no object of
// its own: a ledger of many thousand lines is a list of row lists.
class StringGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit StringGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  friend class StringGrid;
  // What a cell holds beside its text.
  struct Extra {
    QHash<int, QVariant> roles;
    Qt::ItemFlags flags;
    bool ownFlags = false;
  };
  struct Row {
    QStringList texts;  // may be shorter than the columns: the rest is empty
    QHash<int, Extra> extras;
  };
  bool inside(int row, int col) const {
    return row >= 0 && col >= 0 && row < int(m_rows.size()) && col < m_cols;
  }
  const QString& text(int row, int col) const;
  // Writes a text without any signal.
  void putText(int row, int col, const QString& text);
  void putRow(int row, const QStringList& texts);
  void clearCell(int row, int col);

  std::vector<Row> m_rows;
  int m_cols = 0;
  // Which cells are fixed (set by the grid).
  std::function<bool(int row, int col)> m_fixed;
};

class StringGrid : public QTableView {
  Q_OBJECT
 public:
  explicit StringGrid(QWidget* parent = nullptr);
  explicit StringGrid(int rows, int columns, QWidget* parent = nullptr);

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

  // Size and current cell, counted as a table widget counts them (row first).
  int rowCount() const;
  void setRowCount(int rows);
  int columnCount() const;
  void setColumnCount(int columns);
  int currentRow() const;
  int currentColumn() const;
  void setCurrentCell(int row, int column);
  void setCurrentCell(int row, int column, QItemSelectionModel::SelectionFlags command);
  // An empty row inserted before row (appended at rowCount()); a row removed.
  void insertRow(int row);
  void removeRow(int row);
  // Empties every cell (texts, colours, flags) and keeps the size.
  void clearContents();
  // The place of a cell in the viewport; brings a cell into view.
  QRect visualCellRect(int row, int column) const;
  void scrollToCell(int row, int column, ScrollHint hint = EnsureVisible);
  // Opens the editor on a cell as a user's edit trigger would.
  void editCell(int row, int column);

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
  // Rows from first on put in the order given: order[i] is the row that
  // comes to first + i (texts, colours and flags move with it).
  void reorderRows(int first, const std::vector<int>& order);

  // What a cell shows beside its text; an empty brush or an invalid value is
  // none of its own. Outside the grid nothing happens and nothing is read.
  QBrush cellBackground(int col, int row) const;
  void setCellBackground(int col, int row, const QBrush& brush);
  QBrush cellForeground(int col, int row) const;
  void setCellForeground(int col, int row, const QBrush& brush);
  void setCellAlignment(int col, int row, Qt::Alignment alignment);
  QVariant cellData(int col, int row, int role) const;
  void setCellData(int col, int row, int role, const QVariant& value);
  // A cell's flags; a data cell may be given its own (a fixed cell keeps the
  // fixed ones, and a change of the fixed rows or columns resets them).
  Qt::ItemFlags cellFlags(int col, int row) const;
  void setCellFlags(int col, int row, Qt::ItemFlags flags);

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
  // As a table widget reports them (row first).
  void cellClicked(int row, int column);
  void cellDoubleClicked(int row, int column);
  void cellPressed(int row, int column);
  void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
  // A cell's text or look changed, by code or by an edit (one cell at a time;
  // a block of rows written at once does not report each cell).
  void cellChanged(int row, int column);
  void itemSelectionChanged();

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

  StringGridModel* m_model = nullptr;
  int m_fixedRows = 1;
  int m_fixedCols = 0;
  bool m_frozen = false;
  bool m_resizable = false;
  FrozenColsPane* m_frozenCols = nullptr;
  QPersistentModelIndex m_pressedFixed;
};
