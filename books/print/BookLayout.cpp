#include "books/print/BookLayout.h"

#include <cmath>

#include "foundation/AmountText.h"

namespace {

QString direction(int kjfx) { return kjfx != 0 ? QStringLiteral("贷") : QStringLiteral("借"); }

// "%14.2n" and the quantity and price formats: padded as the last row's
// cumulative texts keep them.
QString amountText(double v) { return FormatAmount(v, 2, 14); }
QString quantityText(const BookPrintConfig& c, double v) { return FormatAmount(v, c.dotSL, c.colWidthSLWB); }
QString priceText(const BookPrintConfig& c, double v) { return FormatAmount(v, c.dotDJ, c.colWidthSLWB); }

// A figure of a line: trimmed, empty for 0.
QString figure(const QString& formatted, double v) { return v != 0 ? formatted.trimmed() : QString(); }

QString right(int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char(' ')); }

bool isZero(double v) { return std::fabs(v) < 0.005; }

// Column positions of the figures of a kind.
struct Columns {
  int debit, credit, dir, balance;
  int jfsl = -1, jfdj = -1, dfsl = -1, dfdj = -1, yesl = -1, yedj = -1;  // kinds 5 – 7
  int counterpart = -1, billType = -1, billNo = -1;                      // kind 8
};

Columns columnsOf(int kind) {
  if (BookHasQuantities(kind)) {
    Columns c{7, 10, 11, 14};
    c.jfsl = 5;
    c.jfdj = 6;
    c.dfsl = 8;
    c.dfdj = 9;
    c.yesl = 12;
    c.yedj = 13;
    return c;
  }
  if (kind == 8) {
    Columns c{8, 9, 10, 11};
    c.counterpart = 5;
    c.billType = 6;
    c.billNo = 7;
    return c;
  }
  return Columns{5, 6, 7, 8};
}

}  // namespace

int BookKindOf(int source, int attribute, int itemFlag) {
  const bool foreign = itemFlag != 0;
  const bool holder = attribute == 1 || attribute == 2;
  switch (source) {
    case 1:
      return 1;
    case 3:
      if (attribute == 4 || attribute == 14) return 6;
      if (holder) return foreign ? 5 : 3;
      return foreign ? 7 : 4;
    case 4:
      if (foreign) return 5;
      return attribute == 2 ? 8 : 3;
    default:
      return 2;
  }
}

QString BookKindTitle(int kind) {
  switch (kind) {
    case 1:
      return QStringLiteral("   总分类账   ");
    case 3:
      return QStringLiteral("日记账「Ⅰ式」");
    case 5:
      return QStringLiteral("日记账「外币」");
    case 6:
      return QStringLiteral("  数量明细账  ");
    case 7:
      return QStringLiteral("  外币明细账  ");
    case 8:
      return QStringLiteral("日记账「Ⅱ式」");
    default:
      return QStringLiteral("  明细分类账  ");
  }
}

int BookColumnCount(int kind) {
  if (BookHasQuantities(kind)) return 15;
  return kind == 8 ? 12 : 9;
}

QList<int> BookColumnCells(int kind, const BookPrintConfig& c) {
  const int z = c.colWidthZY / 2, q = c.colWidthSLWB / 2, j = c.colWidthJE / 2;
  QList<int> cells{1, 1, 1, 2, z};
  if (BookHasQuantities(kind))
    cells << q << q << j << q << q << j << 1 << q << q << j;
  else if (kind == 8)
    cells << 10 << 5 << 5 << j << j << 1 << j;
  else
    cells << j << j << 1 << j;
  return cells;
}

BookData PrepareBookData(const BookPrintConfig& config, int kind, const QList<BookRow>& rows,
                         const QString& accountTitle, const QString& unitOfMeasure) {
  BookData b;
  b.kind = kind;
  b.cells = BookColumnCells(kind, config);
  b.accountTitle = accountTitle;
  b.unitOfMeasure = unitOfMeasure;
  const bool totalsOnly = config.source == 1 && config.zzHz;
  for (const BookRow& r : rows)
    if (!totalsOnly || r.flag != 3) b.rows << r;

  // The last row's cumulative figures, and the balance of the last line of
  // its month, read from every row.
  b.cumJfsl = b.cumDfsl = b.cumJfdj = b.cumDfdj = b.cumJfje = b.cumDfje = QStringLiteral("0.00");
  b.cumYesl = b.cumYedj = b.cumYeje = QStringLiteral("0.00");
  b.cumDirection = QStringLiteral("借");
  if (!rows.isEmpty()) {
    const BookRow& last = rows.last();
    if (BookHasQuantities(kind)) {
      b.cumJfsl = quantityText(config, last.jfsl);
      b.cumDfsl = quantityText(config, last.dfsl);
      b.cumJfdj = priceText(config, last.jfdj);
      b.cumDfdj = priceText(config, last.dfdj);
    }
    b.cumJfje = amountText(last.jfje);
    b.cumDfje = amountText(last.dfje);
    if (last.kjfx != 0) b.cumDirection = QStringLiteral("贷");
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
      const BookRow& r = rows[i];
      b.cumYeje = amountText(r.yeje);
      if (BookHasQuantities(kind)) {
        b.cumYesl = quantityText(config, r.yesl);
        b.cumYedj = priceText(config, r.yedj);
      }
      if (r.flag < 8 || r.month != last.month) break;
    }
  }
  // Month balances: the last brought-forward or voucher line of each month;
  // a month without one carries the month before.
  b.monthBalances = QStringList(13, QString());
  for (const BookRow& r : rows)
    if (r.flag <= 3 && r.month >= 1 && r.month <= 12) b.monthBalances[r.month] = amountText(r.yeje);
  for (int m = 2; m <= 12; ++m)
    if (b.monthBalances[m].isEmpty()) b.monthBalances[m] = b.monthBalances[m - 1];

  if (!b.rows.isEmpty()) {
    b.lastMonth = b.rows.last().month;
    b.dataRows = int(b.rows.size());
    const bool fill = config.addTo12LJ && config.m2 == 12;
    b.fillerRows = fill ? std::max(12 - b.lastMonth, 0) : 0;
    b.totalRows = b.dataRows + b.fillerRows;
    const int lns = std::max(config.lnsPerPg, 1);
    b.pages = (b.totalRows + lns - 1) / lns;
  }
  return b;
}

BookLine BookLineOf(const BookData& book, const BookPrintConfig& config, int row) {
  BookLine l;
  const int lns = std::max(config.lnsPerPg, 1);
  l.row = row;
  l.page = (row - 1) / lns + 1;
  l.line = row % lns == 0 ? lns : row % lns;
  const int count = BookColumnCount(book.kind);
  const Columns col = columnsOf(book.kind);
  l.cells = QStringList(count, QString());
  for (int i = 0; i < count; ++i) l.aligns << AlignRight;  // figures
  for (int i : {0, 1, 2, 3, 4, col.counterpart, col.billType, col.billNo})
    if (i >= 0) l.aligns[i] = AlignLeft;
  l.aligns[col.dir] = AlignCentre;
  l.cells[0] = right(l.line, 2);
  if (book.rows.isEmpty() || row < 1) return l;

  QString dir, debit, credit, balance;
  if (row <= book.dataRows) {
    const BookRow& r = book.rows[row - 1];
    l.cells[1] = right(r.month, 2);
    if (r.flag == 3) {
      l.cells[2] = right(r.day, 2);
      l.cells[3] = right(r.pzh, 4);
    }
    l.cells[4] = r.zy;
    if (r.flag != 3) l.aligns[4] = AlignCentre;
    dir = direction(r.kjfx);
    debit = figure(amountText(r.jfje), r.jfje);
    credit = figure(amountText(r.dfje), r.dfje);
    balance = amountText(r.yeje).trimmed();
    const bool total = r.flag == 8 || r.flag == 9;
    if (!total && isZero(r.yeje)) dir = QStringLiteral("平");
    bool noBalance = r.flag == 9 || r.flag == 8;
    if (r.flag == 8 && config.source == 1 && config.zzHz) {
      noBalance = false;
      balance = book.monthBalances.value(r.month).trimmed();
    }
    if (noBalance) balance.clear();
    if (BookHasQuantities(book.kind)) {
      l.cells[col.jfsl] = figure(quantityText(config, r.jfsl), r.jfsl);
      l.cells[col.jfdj] = figure(priceText(config, r.jfdj), r.jfdj);
      l.cells[col.dfsl] = figure(quantityText(config, r.dfsl), r.dfsl);
      l.cells[col.dfdj] = figure(priceText(config, r.dfdj), r.dfdj);
      if (!noBalance) {
        l.cells[col.yesl] = figure(quantityText(config, r.yesl), r.yesl);
        l.cells[col.yedj] = figure(priceText(config, r.yedj), r.yedj);
      }
    }
    if (book.kind == 8) {
      l.cells[col.counterpart] = r.fzkmmc2.trimmed();
      l.cells[col.billType] = r.qtxx1.trimmed();
      l.cells[col.billNo] = r.qtxx2.trimmed();
    }
  } else {
    // A cumulative row of a month after the last, up to December.
    l.filler = true;
    l.cells[1] = right(row - book.totalRows + 12, 2);
    l.cells[4] = QStringLiteral("累    计");
    l.aligns[4] = AlignCentre;
    dir = book.cumDirection;
    debit = book.cumJfje.trimmed();
    credit = book.cumDfje.trimmed();
    balance = book.cumYeje.trimmed();
    if (BookHasQuantities(book.kind)) {
      l.cells[col.jfsl] = book.cumJfsl.trimmed();
      l.cells[col.jfdj] = book.cumJfdj.trimmed();
      l.cells[col.dfsl] = book.cumDfsl.trimmed();
      l.cells[col.dfdj] = book.cumDfdj.trimmed();
      l.cells[col.yesl] = book.cumYesl.trimmed();
      l.cells[col.yedj] = book.cumYedj.trimmed();
    }
  }
  l.cells[col.dir] = dir;
  l.cells[col.debit] = debit;
  l.cells[col.credit] = credit;
  l.cells[col.balance] = balance;
  return l;
}

QList<BookLine> BookPageLines(const BookData& book, const BookPrintConfig& config, int page) {
  QList<BookLine> out;
  const int lns = std::max(config.lnsPerPg, 1);
  const int last = std::min(book.totalRows, page * lns);
  for (int row = (page - 1) * lns + 1; row <= last; ++row) out << BookLineOf(book, config, row);
  return out;
}

int BookBandsOnPage(const BookData& book, const BookPrintConfig& config, int page) {
  const int lns = std::max(config.lnsPerPg, 1);
  if (page < book.pages) return lns;
  const int rest = book.totalRows % lns;
  return rest == 0 ? lns : rest;
}

QString BookPageCounter(int page, int pages) {
  return QStringLiteral("第") + QString::number(page) + QStringLiteral("/") + QString::number(pages) +
         QStringLiteral("页");
}

QList<BookHeadText> BookHeadTexts(int kind, int year) {
  QList<BookHeadText> h = {
      {7, 0, 0, QStringLiteral("行"), AlignCentre},
      {9, 0, 0, QStringLiteral("号"), AlignCentre},
      {7, 1, 2, QString::number(year) + QStringLiteral("年"), AlignRight},
      {9, 1, 1, QStringLiteral("月"), AlignCentre},
      {9, 2, 2, QStringLiteral("日"), AlignCentre},
      {7, 3, 3, QStringLiteral("凭证"), AlignRight},
      {9, 3, 3, QStringLiteral("号"), AlignCentre},
      {8, 4, 4, QStringLiteral("摘    要"), AlignCentre},
  };
  int dir = 7;
  if (BookHasQuantities(kind)) {
    dir = 11;
    h << BookHeadText{7, 5, 7, QStringLiteral("借    方"), AlignCentre}
      << BookHeadText{7, 8, 10, QStringLiteral("贷    方"), AlignCentre}
      << BookHeadText{7, 12, 14, QStringLiteral("余    额"), AlignCentre};
    const bool quantity = kind == 6;
    const QString first = quantity ? QStringLiteral("数量") : QStringLiteral("外币");
    const QString second = quantity ? QStringLiteral("单价") : QStringLiteral("汇率");
    const QString amount = quantity ? QStringLiteral("金额") : QStringLiteral("人民币");
    for (int c : {5, 8, 12})
      h << BookHeadText{9, c, c, first, AlignCentre} << BookHeadText{9, c + 1, c + 1, second, AlignCentre}
        << BookHeadText{9, c + 2, c + 2, amount, AlignCentre};
  } else if (kind == 8) {
    dir = 10;
    const char16_t* heads[] = {u"对方单位", u"票据类型", u"票据号码", u"借  方", u"贷  方"};
    for (int i = 0; i < 5; ++i) h << BookHeadText{8, 5 + i, 5 + i, QString::fromUtf16(heads[i]), AlignCentre};
    h << BookHeadText{8, 11, 11, QStringLiteral("余  额"), AlignCentre};
  } else {
    h << BookHeadText{8, 5, 5, QStringLiteral("借  方"), AlignCentre}
      << BookHeadText{8, 6, 6, QStringLiteral("贷  方"), AlignCentre}
      << BookHeadText{8, 8, 8, QStringLiteral("余  额"), AlignCentre};
  }
  h << BookHeadText{7, dir, dir, QStringLiteral("借"), AlignRight}
    << BookHeadText{8, dir, dir, QStringLiteral("或"), AlignRight}
    << BookHeadText{9, dir, dir, QStringLiteral("贷"), AlignRight};
  return h;
}

QList<int> BookShortColumnLines(int kind) {
  if (BookHasQuantities(kind)) return {2, 6, 7, 9, 10, 13, 14};
  return {2};
}

QList<std::pair<int, int>> BookHeadRules(int kind) {
  QList<std::pair<int, int>> rules{{1, 3}};
  if (BookHasQuantities(kind)) rules << std::pair{5, 11} << std::pair{12, -1};
  return rules;
}

BookMetrics ComputeBookMetrics(const BookPrintConfig& config, const QList<int>& cells, int charWidth,
                               int charHeight, int pageWidth, int pageHeight, int leftPx, int topPx) {
  BookMetrics m;
  m.cw = charWidth;
  m.rh = int((config.rowHeightEnlarge / 100.0 + 1) * charHeight);
  int x = 0;
  for (int c : cells) {
    const int w = c * m.cw;
    m.x << x;
    m.w << w;
    x += w + m.cw;
  }
  m.tw = x;
  m.blockHeight = (2 * config.lnsPerPg + 11) * m.rh;
  m.left = config.centerW ? (pageWidth - m.tw) / 2 : leftPx;
  m.top = config.centerH ? (pageHeight - m.blockHeight) / 2 : topPx;
  for (int& xi : m.x) xi += m.left;
  return m;
}

int BookRowY(const BookMetrics& m, int n, bool lineMode, bool atTop) {
  const int r = lineMode ? 2 * n + 9 : n;
  int y = m.top + (r - 1) * m.rh;
  if (!atTop) y -= m.rh / 2;
  return y;
}
