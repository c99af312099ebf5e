#pragma once
// A workbook's first worksheet shown as a read-only grid in which the user
// drags columns next to one another and selects a rectangle: the windows
// that take figures from a block of a workbook. Grid coordinates count as
// the windows count them: row i shows sheet row i, column j the column
// shown in position j (columns may have been moved), both from 1; the
// column and row numbers are the grid's headers. A hidden marker column
// after the shown ones keeps a mark per row.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "foundation/SheetRangeRow.h"

class QLabel;

namespace sheets {
class Workbook;
}

struct SheetGridRange {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool isValid() const { return top >= 1 && left >= 1 && top <= bottom && left <= right; }
  int rowCount() const { return isValid() ? bottom - top + 1 : 0; }
  int columnCount() const { return isValid() ? right - left + 1 : 0; }
};

class SheetRangeGrid : public QTableWidget {
  Q_OBJECT
 public:
  // A workbook whose first worksheet would need more rows or cells than
  // these is refused.
  static constexpr int kMaxSheetRows = 65000;
  static constexpr int kMaxSheetCells = 300000;
  static constexpr int kMaxSheetColumns = 199;

  explicit SheetRangeGrid(QWidget* parent = nullptr);
  ~SheetRangeGrid() override;

  // Reads the file (.xlsx or .xls) into the grid: sheet rows 1 to the used
  // range's row count + 14, columns 1 to its column count + 9 (at most 199).
  // On failure the grid is left as it was and error says why.
  bool loadFile(const QString& path, QString* error);
  // loadFile, telling the user which file could not be read and why.
  bool openFile(const QString& path);
  // The file last read; empty before.
  QString fileName() const { return m_file; }
  bool hasSheet() const { return !m_file.isEmpty(); }
  int sheetRows() const { return hasSheet() ? rowCount() : 0; }
  int sheetColumns() const { return hasSheet() ? columnCount() - 1 : 0; }

  // The selected rectangle in grid coordinates; invalid when nothing is
  // selected.
  SheetGridRange selectedRange() const;
  // "(top,left),(bottom,right)", empty without a selection.
  QString selectionText() const;
  // The selected rows, each with the texts, addresses and error codes of its
  // first maxColumns columns (all of them when 0); empty without a selection.
  QList<SheetRangeRow> selectedRows(int maxColumns = 0) const;
  // Empties the markers, shows the selection's text in shown and returns the
  // selection, for a window to mark its rows again.
  SheetGridRange restartMarking(QLabel* shown);
  // Starting a selection empties the markers and shown; finishing one calls
  // mark (in context).
  void onSelection(QObject* context, QLabel* shown, std::function<void()> mark);
  // Selects the rectangle as a user's drag would.
  void selectRange(const SheetGridRange& range);
  // The trimmed text shown at grid row, column; empty outside.
  QString text(int row, int column) const;
  // The code of the error value the cell shown at grid row, column holds
  // ("#N/A"; its text shows it too); empty for a cell that was read.
  QString errorCode(int row, int column) const;
  // The workbook's address of the cell shown at grid row, column ("C7"),
  // wherever rows and columns were moved; empty outside.
  QString cellAddress(int row, int column) const;
  // The marker of a grid row.
  QString marker(int row) const;
  void setMarker(int row, const QString& mark);
  void paintCell(int row, int column, const QColor& color);
  // Empties the markers and the painted cells.
  void clearMarkers();
  // The viewport point of a cell's centre, for tests that drag like a user.
  QPoint cellCentre(int row, int column) const;

 Q_SIGNALS:
  // The user starts a selection (a press); the markers should go.
  void selectionStarted();
  // The user finished a selection (a release, or keys that changed it).
  void selectionMade();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int logicalRow(int row) const;
  int logicalColumn(int column) const;
  void showEmpty();
  QString m_file;
  QList<QPair<int, int>> m_painted;  // logical row, column
};
