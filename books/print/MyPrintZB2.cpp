#include "books/print/MyPrintZB2.h"

#include <optional>

#include "foundation/AccountSide.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/JetError.h"

QStringList BookPrintCodes;
QStringList BookPrintNames;
QList<int> BookPrintAttrs;
QStringList BookPrintItemIds;
QStringList BookPrintItemNames;
QList<int> BookPrintItemFlags;
QStringList BookPrintItemUnits;
BookPrintConfig BookPrint;
int BookPrintMode = 0;

namespace {

DbQuery g_rows;
BookData g_book;
int g_currentBook = 0;
PrintCanvas* g_preview = nullptr;

bool byItem() { return BookPrint.source == 3 || BookPrint.source == 4; }

QString text(const jetdb::Field& f) { return f.isNull() ? QString() : f.asString(); }
double number(const jetdb::Field& f) { return f.isValid() ? f.asFloat() : 0; }

// The rows of one book, in the query's order; empty when there are none or
// the query fails (its message shown).
QList<BookRow> QueryBookPrintRows(int book) {
  const int i = book - 1;
  const QString code = BookPrintCodes.value(byItem() ? 0 : i).trimmed();
  QString filter;
  if (!(BookPrint.m1 == 1 && BookPrint.m2 == 12)) {
    const QString range = QStringLiteral("((month >= ") + QString::number(BookPrint.m1) +
                          QStringLiteral(") and (month <= ") + QString::number(BookPrint.m2) +
                          QStringLiteral("))");
    filter = (byItem() ? QStringLiteral(" and   ") : QStringLiteral(" where ")) + range;
  }
  QString sql;
  switch (BookPrint.source) {
    case 1:
      sql = QStringLiteral("select * from zbzz13  ");
      break;
    case 3:
    case 4: {
      // The item's id goes into the statement as a number only.
      bool ok = false;
      const qlonglong id = BookPrintItemIds.value(i).trimmed().toLongLong(&ok);
      if (!ok) return {};
      sql = (BookPrint.source == 3 ? QStringLiteral("select * from zbmf14  ")
                                   : QStringLiteral("select * from zbmf15  ")) +
            QStringLiteral("where (fzdm1 = ") + QString::number(id) + QStringLiteral(")");
      break;
    }
    default:
      sql = QStringLiteral("select * from zbmxA13 ");
  }
  sql += filter;
  const QString upTo = BookPrint.source == 1 ? code + QStringLiteral("z") : code;
  if (!OpenQuery(g_rows, BookPrint.dbName, sql, false, code, upTo, QString::number(BookPrint.year)))
    return {};
  QList<BookRow> rows;
  try {
    jetdb::Dataset& q = *g_rows;
    for (q.first(); !q.eof(); q.next()) {
      BookRow r;
      r.flag = int(q.fieldByName(QStringLiteral("flag")).asInteger());
      r.kjfx = StoredAccountSide(q.fieldByName(QStringLiteral("kjfx")));
      r.year = int(q.fieldByName(QStringLiteral("year")).asInteger());
      r.month = int(q.fieldByName(QStringLiteral("month")).asInteger());
      r.day = int(q.fieldByName(QStringLiteral("day")).asInteger());
      r.pzh = int(q.fieldByName(QStringLiteral("pzh")).asInteger());
      r.zy = text(q.fieldByName(QStringLiteral("zy")));
      r.jfje = q.fieldByName(QStringLiteral("jfje")).asFloat();
      r.dfje = q.fieldByName(QStringLiteral("dfje")).asFloat();
      r.yeje = q.fieldByName(QStringLiteral("yeje")).asFloat();
      if (byItem()) {
        r.jfsl = number(q.findField(QStringLiteral("jfsl")));
        r.jfdj = number(q.findField(QStringLiteral("jfdj")));
        r.dfsl = number(q.findField(QStringLiteral("dfsl")));
        r.dfdj = number(q.findField(QStringLiteral("dfdj")));
        r.yesl = number(q.findField(QStringLiteral("yesl")));
        r.yedj = number(q.findField(QStringLiteral("yedj")));
        r.qtxx1 = text(q.findField(QStringLiteral("qtxx1")));
        r.qtxx2 = text(q.findField(QStringLiteral("qtxx2")));
        const jetdb::Field counterpart = q.findField(QStringLiteral("fzkmmc2"));
        if (counterpart.isValid()) r.fzkmmc2 = text(counterpart);
      }
      rows << r;
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(BookPrint.dbName));
    return {};
  }
  return rows;
}

void PrepareBookAccount(int book) {
  // Cumulative rows up to December only for a range that ends there.
  if (BookPrint.m2 != 12) BookPrint.addTo12LJ = false;
  const int i = book - 1;
  const int attribute = BookPrintAttrs.value(byItem() ? 0 : i);
  const int flag = byItem() ? BookPrintItemFlags.value(i) : 0;
  const int kind = BookKindOf(BookPrint.source, attribute, flag);
  const QList<BookRow> rows = QueryBookPrintRows(book);
  QString title = QStringLiteral("科目：") + BookPrintCodes.value(byItem() ? 0 : i).trimmed() +
                  QStringLiteral("   ") + BookPrintNames.value(byItem() ? 0 : i).trimmed();
  if (byItem()) title += QStringLiteral("   ") + BookPrintItemNames.value(i).trimmed();
  const QString unit = BookHasQuantities(kind) ? BookPrintItemUnits.value(i).trimmed() : QString();
  g_book = PrepareBookData(BookPrint, kind, rows, title, unit);
  g_currentBook = book;
}

// Step 2 of drawing a page: the book prepared for the mode.
void prepare(int mode, int book) {
  if (BookPrintMode == 0 || book != g_currentBook) PrepareBookAccount(book);
  BookPrintMode = mode;
}

BookMetrics metricsOf(PrintCanvas& c) {
  const int base = BookPrint.baseSize;
  return ComputeBookMetrics(BookPrint, g_book.cells, c.textWidth(QStringLiteral("汉"), base),
                            c.textHeight(base), c.width(), c.height(), c.mmToPixels(BookPrint.left, false),
                            c.mmToPixels(BookPrint.top, true));
}

void DrawBookHeads(PrintCanvas& c, const BookMetrics& m, int page) {
  const int base = BookPrint.baseSize;
  for (const BookHeadText& h : BookHeadTexts(g_book.kind, BookPrint.year)) {
    const int x = m.x[h.first];
    const int width = m.x[h.last] + m.w[h.last] - x;
    DrawFittedText(c, width, x + m.cw - 6, BookRowY(m, h.row, false, false), base, h.text, h.align);
  }
  const int r = BookBandsOnPage(g_book, BookPrint, page);
  const int right = m.left + m.tw;
  const int top = BookRowY(m, BookGridTopRow, false, true);
  c.drawLine(m.left, top, right, top);
  for (int k = 0; k <= r; ++k) {
    const int y = BookRowY(m, BookFirstLineRow + 2 * k, false, true);
    c.drawLine(m.left, y, right, y);
  }
  const int bottom = top + 2 * (r + 2) * m.rh;
  const int headMiddle = BookRowY(m, 8, false, true);
  const QList<int> shortLines = BookShortColumnLines(g_book.kind);
  for (int i = 0; i < m.x.size(); ++i)
    c.drawLine(m.x[i], shortLines.contains(i) ? headMiddle : top, m.x[i], bottom);
  c.drawLine(right, top, right, bottom);
  for (const auto& [from, to] : BookHeadRules(g_book.kind))
    c.drawLine(m.x[from], headMiddle, to < 0 ? right : m.x[to], headMiddle);
}

}  // namespace

int CountBookAccounts() { return int(byItem() ? BookPrintItemIds.size() : BookPrintCodes.size()); }

const BookData& BookPrintCurrent() { return g_book; }
int BookPrintPageCount() { return g_book.pages; }

void SetBookPreviewTarget(PrintCanvas* canvas) { g_preview = canvas; }

void CloseBookPrintQueries() { CloseQuery(g_rows, true); }

void DrawBookPage(int Mode, int Book, int Page) {
  std::optional<PrinterRun> run;
  PrintCanvas* c = g_preview;
  if (Mode == 2) {
    run.emplace();
    c = &run->canvas();
  }
  if (!c) return;
  if (Mode != 2) c->fillWhite(QRect(0, 0, c->width(), c->height()));
  if (Book < 1 || Page < 1 || Book > CountBookAccounts()) return;
  prepare(Mode, Book);
  const int base = BookPrint.baseSize;
  c->setFontName(BookPrint.fontName);
  c->setPen(PrintCanvas::Pen::Solid, Mode == 2 ? 2 : 1);
  const BookMetrics m = metricsOf(*c);
  if (g_book.totalRows == 0) {
    if (Mode != 2)
      c->drawText(m.left, m.top, QStringLiteral("【") + g_book.accountTitle + QStringLiteral("】没有数据！"),
                  base + 5);
    return;
  }
  if (Page > g_book.pages) return;
  if (Mode == 2 && !c->beginPage()) return;
  for (const BookLine& line : BookPageLines(g_book, BookPrint, Page)) {
    const int y = BookRowY(m, line.line, true, false);
    for (int i = 0; i < line.cells.size(); ++i)
      DrawFittedText(*c, m.w[i], m.x[i] + m.cw - 5, y, base, line.cells[i], line.aligns[i]);
  }
  // The title has the rows up to the page counter's.
  DrawPageTitle(*c, m.left, m.tw, BookRowY(m, BookTitleRow, false, false), base + 8,
                (BookCounterRow - BookTitleRow) * m.rh, BookKindTitle(g_book.kind));
  const int boxX = m.left + m.tw - 8 * m.cw;
  DrawFittedText(*c, 5 * m.cw, boxX, BookRowY(m, BookCounterRow, false, false), base,
                 BookPageCounter(Page, g_book.pages), AlignLeft);
  DrawFittedText(*c, m.tw, m.left, BookRowY(m, BookUnitRow, false, false), base,
                 QStringLiteral("单位：") + BookPrint.unitName, AlignLeft);
  const int ya = BookRowY(m, BookAccountRow, false, false);
  DrawFittedText(*c, m.tw, m.left, ya, base, g_book.accountTitle, AlignLeft);
  if (!g_book.unitOfMeasure.isEmpty())
    DrawFittedText(*c, 8 * m.cw, boxX, ya, base, QStringLiteral("计量单位：") + g_book.unitOfMeasure,
                   AlignLeft);
  DrawBookHeads(*c, m, Page);
  if (Mode == 2) c->endPage();
}

void PrintBookAccount(int Mode, int Book) {
  std::optional<PrinterRun> run;
  if (Mode == 2) run.emplace();
  if (Book < 1 || Book > CountBookAccounts()) return;
  prepare(Mode, Book);
  const int pages = g_book.pages;
  for (int page = 1; page <= pages; ++page) {
    DrawBookPage(Mode, Book, page);
    if (BookPrint.pause && page < pages) PauseBetweenSheets();
  }
}

void PrintAllBooks(int Mode) {
  std::optional<PrinterRun> run;
  if (Mode == 2) run.emplace();
  const int books = CountBookAccounts();
  for (int book = 1; book <= books; ++book) {
    PrintBookAccount(Mode, book);
    if (BookPrint.pause && book < books) PauseBetweenSheets();
  }
}
