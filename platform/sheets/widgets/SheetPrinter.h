#pragma once
// Drawing sheets on screen and on paper. Pages follow the sheet's page
// set-up: paper, orientation, margins, centring, zoom or fit to pages, title
// rows on every page, manual breaks, then automatic breaks down and across;
// hidden rows and columns take no room; no grid lines unless the sheet asks
// for them. Cells show their fonts, borders, fills, alignment, wrapping and
// number formats; merged areas show as one cell. Header and footer codes
// &L &C &R, &P (page), &N (pages), &D, &T, &A (sheet) and &F (file) are
// honoured.

#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QRectF>

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace sheets {

class Workbook;
class Worksheet;

// One printed page: the sheet rows and columns it shows, in order; the
// first titleRows of rows are the repeated title rows.
struct SheetPage {
  QList<int> rows;
  QList<int> columns;
  int titleRows = 0;
};

// The page size of a paper size code of the workbook format (A4 for 0, the
// reserved codes and codes the format does not list).
QPageSize pageSizeForPaper(int paperSize);

// How a sheet lays out on paper.
struct PrintPlan {
  QList<SheetPage> pages;
  QSizeF paper;        // points, as oriented
  QRectF content;      // points: the paper within the margins
  double scale = 1.0;  // zoom or fit
  // More pages would show something than any book or report has
  // (kMaxPrintPages): nothing is planned, and the sheet is not printed.
  bool tooManyPages = false;
};
inline constexpr std::size_t kMaxPrintPages = 100000;
PrintPlan planPrint(const Worksheet& sheet);

// Paints cells: rows and columns in the order given, starting at origin (in
// device pixels), pixelsPerPoint device pixels for each point of the sheet.
// gridLines draws light lines where cells have no border.
void paintCells(QPainter& painter, QPaintDevice* device, const Worksheet& sheet, const QList<int>& rows,
                const QList<int>& columns, QPointF origin, double pixelsPerPoint, bool gridLines);

// Width of a column and height of a row in points, 0 while hidden.
double columnPoints(const Worksheet& sheet, int column);
double rowPoints(const Worksheet& sheet, int row);

// The text of a header or footer code for one page.
struct HeaderText {
  QString left, center, right;
};
HeaderText expandHeaderFooter(const QString& code, int page, int pages, const QString& sheetName,
                              const QString& fileName);

// Prints one sheet (sheetIndex ≥ 0) or every sheet (-1) onto the printer,
// page set-up and all; the number of pages printed, -1 when a sheet had too
// many pages to print (the others are printed).
int printWorkbook(const Workbook& book, QPrinter& printer, int sheetIndex);

// Shows the print preview of a sheet (-1: every sheet); returns when it closes.
void previewWorkbook(const Workbook& book, int sheetIndex, QWidget* parent);

}  // namespace sheets
