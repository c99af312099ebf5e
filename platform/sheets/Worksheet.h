#pragma once
// One sheet of a workbook: its cells, formats, merges, row and column sizes
// and page set-up. Rows and columns count from 1.

#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "platform/sheets/CellRange.h"
#include "platform/sheets/CellStyle.h"
#include "platform/sheets/PageSetup.h"
#include "platform/sheets/Value.h"

namespace sheets {

class Workbook;
struct SheetEntry;

// Which lines of a range a border call draws.
enum BorderSide : unsigned {
  BorderLeft = 1,  // left edge of every cell
  BorderRight = 2,
  BorderTop = 4,
  BorderBottom = 8,
  BorderEdgeLeft = 16,  // the outline of the range only
  BorderEdgeRight = 32,
  BorderEdgeTop = 64,
  BorderEdgeBottom = 128,
  BorderInsideVertical = 256,  // lines between the cells
  BorderInsideHorizontal = 512,
  BorderOutline = BorderEdgeLeft | BorderEdgeRight | BorderEdgeTop | BorderEdgeBottom,
  BorderAll = BorderOutline | BorderInsideVertical | BorderInsideHorizontal,
};

class Worksheet {
 public:
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  QString name() const;
  Workbook* workbook() const;
  // Position among the workbook's sheets, from 0.
  int index() const;
  // False for chart and dialog sheets, which hold no cells here.
  bool isWorksheet() const;

  // ---- contents
  // Each write is refused (false, nothing changes) outside the sheet, on a
  // sheet that could not be read, and inside the range of an array formula
  // over several cells (whose cells only the array formula fills); clearing
  // is refused when it would empty part of such a range but not all of it.
  //
  // Writes text as a user types it: a number in plain notation (sign, digits
  // with "," groups, decimals, exponent) becomes a number unless it is an
  // integer with a leading zero or has more than 15 significant digits; a
  // leading apostrophe keeps the rest as text; an empty text empties the
  // cell. Text starting with "=" stays text (setFormula writes formulas).
  bool setText(int row, int column, const QString& typed);
  bool setNumber(int row, int column, double value);
  // Stores the value as it is (a text stays text).
  bool setValue(int row, int column, const Value& value);
  // "=SUM(A1:A3)" or "SUM(A1:A3)"; function names and references may be in
  // any letter case and are stored in capitals.
  bool setFormula(int row, int column, const QString& formula);
  // Writes a text that stands where a value could not be worked out (a
  // report formula that failed): the cell shows the text, and a formula that
  // reads the cell gets the error "#VALUE!", as from a cell holding an error,
  // so that no total is calculated over it. Writing the cell again ends it.
  // The mark is the engine's: a file keeps only the text (and the results
  // calculated while it held).
  bool setFailedText(int row, int column, const QString& text);
  bool isFailed(int row, int column) const;
  // Empties the cells (formats stay).
  bool clearContents(const CellRange& range);

  // The cell's value; a formula gives its result. A result neither the
  // engine nor the file can give (a function the engine does not calculate,
  // a defined name or an array formula without a result in the file, or one
  // that may be out of date since a cell it reads changed), and every result
  // calculated from one, is the error "#N/A": never a figure.
  Value value(int row, int column) const;
  // Whether the value is known: false for those results, true for a formula's own "#N/A".
  bool isCalculated(int row, int column) const;
  // The value as text: numbers with at most 15 significant digits and no
  // trailing zeros, dates as "yyyy-MM-dd" (with " hh:mm:ss" when the time is
  // not midnight), logical values as TRUE and FALSE. An error value gives an
  // empty text and readable false.
  QString valueText(int row, int column, bool* readable = nullptr) const;
  // The text the cell shows under its number format.
  QString displayText(int row, int column) const;
  // The cell's text was no UTF-8 in the file: its value shows U+FFFD where
  // the damaged bytes were.
  bool isTextDamaged(int row, int column) const;
  // The formula with its "=", or an empty text.
  QString formula(int row, int column) const;
  bool hasFormula(int row, int column) const;

  // The bounds of the cells that hold a value; A1 alone for a sheet without
  // values (as spreadsheet programs report it).
  CellRange usedRange() const;
  bool hasValues() const;
  // The bounds of what prints: cells with a value, a border or a fill, and
  // the merged areas among them as far as the sheet holds cells; invalid for
  // a sheet showing nothing.
  CellRange printRange() const;

  // For work that must not visit every cell of a range (a range may span the
  // whole sheet): the cells the sheet holds within range, blank ones too,
  // row by row.
  void forEachHeldCell(const CellRange& range, const std::function<void(int row, int column)>& visit) const;
  // Rows and runs of columns within range that carry a format of their own:
  // a cell the sheet does not hold shows its row's format, else its column's.
  struct LineFormat {
    int first = 0, last = 0;
    CellStyle style;
  };
  QList<LineFormat> rowFormats(const CellRange& range) const;
  QList<LineFormat> columnFormats(const CellRange& range) const;

  // ---- formats
  CellStyle cellStyle(int row, int column) const;
  // Whole rows and whole columns take the change as their own format too, so
  // cells written there later show it.
  void applyStyle(const CellRange& range, const StyleChange& change);
  void setFontName(const CellRange& range, const QString& name);
  void setFontSize(const CellRange& range, double points);
  void setBold(const CellRange& range, bool bold);
  void setFontColor(const CellRange& range, const QColor& color);
  void setHorizontalAlignment(const CellRange& range, HAlign align);
  void setVerticalAlignment(const CellRange& range, VAlign align);
  void setWrapText(const CellRange& range, bool wrap);
  void setNumberFormat(const CellRange& range, const QString& code);
  // sides: a combination of BorderSide.
  void setBorder(const CellRange& range, unsigned sides, const BorderLine& line);

  // ---- merged cells
  // Merges the range; merged areas it overlaps are undone first. The values
  // of all but the top-left cell are emptied. False for an invalid range, a
  // single cell or a range over part of an array formula's cells.
  bool merge(const CellRange& range);
  // Undoes every merged area that overlaps the range.
  void unmerge(const CellRange& range);
  QList<CellRange> mergedRanges() const;
  // The merged area holding the cell, or an invalid range.
  CellRange mergedRangeAt(int row, int column) const;

  // ---- sizes (column widths in characters of the standard font, row
  // heights in points; 0 while hidden)
  double columnWidth(int column) const;
  void setColumnWidth(int first, int last, double characters);  // 0 hides
  void setColumnWidth(int column, double characters) { setColumnWidth(column, column, characters); }
  bool isColumnHidden(int column) const;
  void setColumnHidden(int first, int last, bool hidden);
  double rowHeight(int row) const;
  void setRowHeight(int first, int last, double points);  // 0 hides
  void setRowHeight(int row, double points) { setRowHeight(row, row, points); }
  bool isRowHidden(int row) const;
  void setRowHidden(int first, int last, bool hidden);
  double defaultRowHeight() const;
  double standardColumnWidth() const;
  // Width in pixels (96 per inch) of a column as drawn, 0 when hidden.
  int columnPixelWidth(int column) const;

  // ---- printing
  PageSetup pageSetup() const;
  // False for an unknown paper size code.
  bool setPaperSize(int code);
  void setOrientation(Orientation orientation);
  // False (and nothing changes) outside 10 to 400.
  bool setZoom(int percent);
  void setMargins(const PageMargins& inches);
  // Prints scaled to fit the pages across and down (0: as many as needed);
  // false (and nothing changes) for a negative count.
  bool setFitToPages(int wide, int tall);
  void setCenterHorizontally(bool on);
  void setCenterVertically(bool on);
  // Rows repeated at the top of every printed page; false for bad rows.
  bool setPrintTitleRows(int first, int last);
  void clearPrintTitleRows();
  // (0, 0) when none are set.
  std::pair<int, int> printTitleRows() const;
  // A manual page break before the row (the row starts a new page).
  void setPageBreak(int row, bool on);
  QList<int> pageBreaks() const;
  // Manual breaks before columns, as the file holds them.
  QList<int> columnBreaks() const;

 private:
  friend class Workbook;
  friend struct WorkbookData;
  explicit Worksheet(SheetEntry* entry);
  SheetEntry* m_entry;
};

}  // namespace sheets
