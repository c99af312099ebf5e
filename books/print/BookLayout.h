#pragma once
// Books laid out on pages, as data: the kind of a book with its title and
// columns, the ledger rows a page shows with their row numbers, directions,
// blanks, month balances and the cumulative rows up to December, which row
// lands on which page and line, the heads over the columns, and the pixel
// metrics of a page. Nothing here draws or reads the database.
//
// A book is one account (or one auxiliary item of one account) for one year
// and a range of months; its rows come from the ledger row queries.

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "books/print/PrintCanvas.h"

// The engine's settings.
struct BookPrintConfig {
  QString dbName;
  QString unitName;
  int source = 2;  // 1 general ledger, 2 detail, 3 auxiliary, 4 journal by item
  int year = 0, m1 = 1, m2 = 12;
  QString fontName = QStringLiteral("宋体");
  int baseSize = 9;
  int rowHeightEnlarge = 0;  // percent of the text height
  int left = 15, top = 15;   // millimetres
  int lnsPerPg = 25;
  int colWidthZY = 20, colWidthSLWB = 16, colWidthJE = 16;
  int dotSL = 2, dotDJ = 4;
  bool centerW = true, centerH = false, pause = true;
  bool zzHz = true;       // general ledger: month totals only
  bool addTo12LJ = true;  // cumulative rows up to December
};

// One row of a ledger row query.
struct BookRow {
  int flag = 0;  // 0, 1 brought forward; 3 voucher line; 8 month; 9 cumulative
  int kjfx = 0;  // normal side: 0 debit; -1 for an account missing from the chart
  int year = 0, month = 0, day = 0, pzh = 0;
  QString zy, fzkmmc2, qtxx1, qtxx2;
  double jfsl = 0, jfdj = 0, jfje = 0, dfsl = 0, dfdj = 0, dfje = 0, yesl = 0, yedj = 0, yeje = 0;
};

// The kind of a book (1 – 8) by its source, the account's attribute and the
// item's flag (sx, 1 kept in foreign currency). Attributes the kinds leave
// open print as the plainest book of their source: an item ledger with
// amounts (4, or 7 in foreign currency), a journal 「Ⅰ式」 (3, or 5).
int BookKindOf(int source, int attribute, int itemFlag);
QString BookKindTitle(int kind);
// 9 for kinds 1 – 4, 15 for 5 – 7, 12 for 8.
int BookColumnCount(int kind);
// Widths in character cells.
QList<int> BookColumnCells(int kind, const BookPrintConfig& config);
// True for the kinds with quantities or foreign amounts (5 – 7).
inline bool BookHasQuantities(int kind) { return kind >= 5 && kind <= 7; }

// One book ready to draw.
struct BookData {
  int kind = 2;
  QList<int> cells;
  QList<BookRow> rows;  // the rows printed: a general ledger of totals has no voucher lines
  int dataRows = 0, fillerRows = 0, totalRows = 0, pages = 0;
  int lastMonth = 0;
  QString accountTitle;   // "科目：" code "   " name ["   " item]
  QString unitOfMeasure;  // "计量单位：" when not empty
  // The last row's cumulative figures, as formatted (padded), and direction.
  QString cumJfsl, cumDfsl, cumJfdj, cumDfdj, cumJfje, cumDfje;
  QString cumYesl, cumYedj, cumYeje, cumDirection;
  QStringList monthBalances;  // 13 entries, 1 – 12 used: the balance of the month's last line
};

// The book from every row of its query (months already chosen), in the
// query's order. Filler rows only when the last month is 12 and AddTo12LJ.
BookData PrepareBookData(const BookPrintConfig& config, int kind, const QList<BookRow>& rows,
                         const QString& accountTitle, const QString& unitOfMeasure);

// One printed line of a page.
struct BookLine {
  int row = 0;   // 1-based within the book
  int page = 0;  // its page
  int line = 0;  // its number on the page, 1 … LnsPerPg
  bool filler = false;
  QStringList cells;  // one per column
  QList<PrintAlign> aligns;
};
BookLine BookLineOf(const BookData& book, const BookPrintConfig& config, int row);
// The lines a page prints, in order.
QList<BookLine> BookPageLines(const BookData& book, const BookPrintConfig& config, int page);
// The ruled line bands of a page: LnsPerPg, fewer on the last page.
int BookBandsOnPage(const BookData& book, const BookPrintConfig& config, int page);
// "第1/2页".
QString BookPageCounter(int page, int pages);

// A text of the heads over columns first … last, in a head row (7, 8 or 9).
struct BookHeadText {
  int row = 0;
  int first = 0, last = 0;
  QString text;
  PrintAlign align = AlignCentre;
};
QList<BookHeadText> BookHeadTexts(int kind, int year);
// The column lines that start at the top of head row 8 instead of row 6.
QList<int> BookShortColumnLines(int kind);
// The rules at the top of head row 8, as column spans (last -1: to the right
// edge of the table).
QList<std::pair<int, int>> BookHeadRules(int kind);

// Pixel metrics of one page.
struct BookMetrics {
  int cw = 0;  // width of "汉" at the base size
  int rh = 0;  // row height
  int tw = 0;  // table width
  int blockHeight = 0;
  int left = 0, top = 0;
  QList<int> x;  // column starts, shifted by left
  QList<int> w;  // column widths
};
BookMetrics ComputeBookMetrics(const BookPrintConfig& config, const QList<int>& cells, int charWidth,
                               int charHeight, int pageWidth, int pageHeight, int leftPx, int topPx);
// The y of row N (lineMode: N is a line number), half a row up unless atTop.
int BookRowY(const BookMetrics& m, int n, bool lineMode, bool atTop);
// Page rows of the heads: title 1, counter 3, unit 4, account 5, grid from 6.
inline constexpr int BookTitleRow = 1;
inline constexpr int BookCounterRow = 3;
inline constexpr int BookUnitRow = 4;
inline constexpr int BookAccountRow = 5;
inline constexpr int BookGridTopRow = 6;
inline constexpr int BookFirstLineRow = 10;
