/*
 * Turns a month's account summary and voucher lines into T-account grids, places them on a
 * zoom-scaled canvas, and writes them to a worksheet. The functions feed one another in sequence.
 * ScaledTLayout and TPerRow fix the geometry. ReadTSummary and ReadTLines turn query rows into
 * plain records. TPreviousMonthRows rebuilds last month's balances for TMonthOpening.
 * TAccountCells builds each grid, ArrangeTAccounts gives pixel places, and WriteTSheet maps those
 * places to sheet cells through TSheetPosition, so both need the same layout.
 */
#include "analysis/TAccountLayout.h"

#include <algorithm>

#include "analysis/AnalysisRows.h"
#include "foundation/AccountSide.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/Worksheet.h"

namespace {

int scaled(int base, int zoom) {
  // ceiling(base × zoom ÷ 100) in whole numbers
  const long long p = static_cast<long long>(base) * zoom;
  // The product is widened so a large zoom cannot overflow int. Example: base 9 at zoom 150 gives
  // 1350, and (1350 + 99) / 100 = 14.
  return int(p >= 0 ? (p + 99) / 100 : p / 100);
}

int ceilDiv(int a, int b) {
  if (b <= 0) return 0;
  // A non-positive divisor yields 0. For negative a, truncation toward zero is already the
  // ceiling: ceilDiv(-5, 2) = -2, and ceilDiv(5, 2) = 3.
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Blank or unparsable text converts to 0 and so counts as zero.
bool nonZero(const QString& text) { return text.trimmed().toDouble() != 0; }

}  // namespace

TLayout ScaledTLayout(int zoom, int panelBottom) {
  TLayout l;
  l.top = panelBottom + 10;
  l.hGap = scaled(20, zoom);
  l.vGap = scaled(20, zoom);
  l.font = scaled(9, zoom);
  // left keeps its unscaled default of 10, while top follows the panel.
  const int base[4] = {40, 100, 100, 40};
  for (int c = 0; c < 4; ++c) l.widths[c] = scaled(base[c], zoom);
  l.rowHeight = scaled(20, zoom);
  return l;
}

int TPerRow(const TLayout& l, int typed, bool fitScreen, int clientWidth, int count) {
  int perRow = typed;
  if (fitScreen) {
    // Uses the four columns plus the gap, without the extra 3 that width() adds. At zoom 100 this
    // is 300, so a 1000-pixel client fits (1000 − 10) / 300 = 3.
    const int each = l.widths[0] + l.widths[1] + l.widths[2] + l.widths[3] + l.hGap;
    perRow = each > 0 ? (clientWidth - 10) / each : 1;
  }
  if (perRow < 1) perRow = 1;
  // A count of 0 drives perRow to 0, which the final max lifts back to 1.
  if (perRow > count) perRow = count;
  return std::max(perRow, 1);
}

QList<TSummaryRow> ReadTSummary(jetdb::Dataset& rows) {
  QList<TSummaryRow> out;
  // Walks the whole dataset from its first row, leaving the cursor at eof. Codes and names are
  // trimmed; figures stay as the query's text.
  for (rows.first(); !rows.eof(); rows.next()) {
    TSummaryRow r;
    r.kjdm = rows.fieldByName(QStringLiteral("kjdm")).asString().trimmed();
    r.mc = rows.fieldByName(QStringLiteral("mc")).asString().trimmed();
    r.kjfx = AccountSideOf(rows.fieldByName(QStringLiteral("kjfx")));
    r.ncYE0 = rows.fieldByName(QStringLiteral("ncYE0")).asString();
    r.ncYE1 = rows.fieldByName(QStringLiteral("ncYE1")).asString();
    r.jfYJ = rows.fieldByName(QStringLiteral("jfYJ")).asString();
    r.dfYJ = rows.fieldByName(QStringLiteral("dfYJ")).asString();
    r.jfLJ = rows.fieldByName(QStringLiteral("jfLJ")).asString();
    r.dfLJ = rows.fieldByName(QStringLiteral("dfLJ")).asString();
    r.YE = rows.fieldByName(QStringLiteral("YE")).asString();
    out << r;
  }
  return out;
}

QList<TLine> ReadTLines(jetdb::Dataset& rows) {
  QList<TLine> out;
  for (rows.first(); !rows.eof(); rows.next())
    out << TLine{rows.fieldByName(QStringLiteral("pzh")).asString().trimmed(),
                 rows.fieldByName(QStringLiteral("kjdm")).asString().trimmed(),
                 rows.fieldByName(QStringLiteral("jfje")).asString(),
                 rows.fieldByName(QStringLiteral("dfje")).asString(),
                 AccountSideOf(rows.fieldByName(QStringLiteral("fx")))};
  return out;
}

bool TSplitBySide(const QList<TSummaryRow>& rows, int index) {
  for (int i = 0; i < rows.size(); ++i)
    if (i != index && rows[i].kjdm == rows[index].kjdm) return true;
  return false;
}

QList<TSummaryRow> TPreviousMonthRows(const QList<TSummaryRow>& month) {
  auto units = [](const QString& text) { return AmountUnits(text.trimmed().toDouble()); };
  QList<TSummaryRow> out;
  // Each row is copied, so rewriting YE leaves the month's list untouched.
  for (TSummaryRow r : month) {
    // An account with no opening and nothing booked before the month had no
    // row then.
    if (units(r.ncYE0) == 0 && units(r.ncYE1) == 0 && units(r.jfLJ) == units(r.jfYJ) &&
        units(r.dfLJ) == units(r.dfYJ))
      continue;
    // The balances' own rule: side 0 is debit-normal, any other (or none, -1)
    // credit-normal.
    const Units sign = r.kjfx == 0 ? 1 : -1;
    // Removes the month's net movement on the row's normal side. A debit-normal YE 500 with jfYJ
    // 200 and dfYJ 50 gives 350; credit-normal gives 650.
    r.YE = AmountUnitsText(units(r.YE) - sign * (units(r.jfYJ) - units(r.dfYJ)));
    out << r;
  }
  return out;
}

QString TMonthOpening(const TSummaryRow& row, int year, int month, int beginYear, int beginMonth,
                      const QList<TSummaryRow>& previous) {
  // January is tested first, so a set that starts in January still takes the year opening.
  if (month == 1) return row.ncYE0;
  if (year == beginYear && month == beginMonth) return row.ncYE1;
  for (const TSummaryRow& p : previous)
    if (p.kjdm == row.kjdm && p.kjfx == row.kjfx) return p.YE;
  return QStringLiteral("0.00");
}

QList<QStringList> TAccountCells(int index, const TSummaryRow& row, const QString& monthOpening,
                                 const QList<TLine>& lines, const TContent& content, bool bySide) {
  QList<QStringList> cells;
  cells << QStringList{QString(),
                       QStringLiteral("( ") + QString::number(index + 1) + QStringLiteral(" ) ") + row.kjdm,
                       row.mc, QString()};
  // Balances go in the debit amount column (1) only for side 0; sides 1 and −1 use column 2.
  const int side = row.kjfx == 0 ? 1 : 2;
  auto balance = [&](const QString& label, const QString& value) {
    QStringList r{label, QString(), QString(), QString()};
    r[side] = value;
    cells << r;
  };
  if (content.yearOpening) balance(QStringLiteral("年初"), row.ncYE0);
  if (content.monthOpening) balance(QStringLiteral("月初"), monthOpening);
  if (content.vouchers) {
    // Debits and credits fill rows independently from the same first row, so the k-th debit and
    // the k-th credit share a row. Three debits and one credit make three rows, with the credit on
    // the first.
    const int first = int(cells.size());
    int debits = 0, credits = 0;
    for (const TLine& l : lines) {
      // A prefix match takes every sub-account's lines. A line with both amounts non-zero appears
      // on both sides.
      if (!l.kjdm.startsWith(row.kjdm)) continue;
      if (bySide && l.fx != row.kjfx) continue;
      if (nonZero(l.jfje)) {
        if (first + debits >= cells.size()) cells << QStringList(4);
        cells[first + debits][0] = QStringLiteral("#") + l.pzh;
        cells[first + debits][1] = l.jfje;
        ++debits;
      }
      if (nonZero(l.dfje)) {
        if (first + credits >= cells.size()) cells << QStringList(4);
        cells[first + credits][3] = QStringLiteral("#") + l.pzh;
        cells[first + credits][2] = l.dfje;
        ++credits;
      }
    }
  }
  if (content.monthTotals) cells << QStringList{QStringLiteral("月计"), row.jfYJ, row.dfYJ, QString()};
  if (content.cumulative) cells << QStringList{QStringLiteral("累计"), row.jfLJ, row.dfLJ, QString()};
  if (content.monthEnd) balance(QStringLiteral("月末"), row.YE);
  return cells;
}

QList<TPlace> ArrangeTAccounts(const QList<int>& heights, int perRow, const TLayout& l, bool aligned) {
  QList<TPlace> places;
  perRow = std::max(perRow, 1);
  const int step = l.width() + l.hGap;
  if (aligned) {
    int top = l.top, tallest = 0;
    for (int k = 0; k < heights.size(); ++k) {
      const int slot = k % perRow;
      if (slot == 0 && k > 0) {
        top += tallest + l.vGap;
        tallest = 0;
      }
      places << TPlace{slot * step + l.left, top};
      tallest = std::max(tallest, heights[k]);
    }
    return places;
  }
  QList<int> bottoms(perRow, l.top);
  for (int h : heights) {
    // min_element returns the first minimum, hence the leftmost column on a tie. Heights 100, 50,
    // 30 in two columns from top 110 with a gap of 20 put the third account in column 1 at 180.
    const int slot = int(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
    places << TPlace{slot * step + l.left, bottoms[slot]};
    bottoms[slot] += h + l.vGap;
  }
  return places;
}

TSheetCell TSheetPosition(const TPlace& place, const TLayout& l, int panelHeight) {
  // Places are slot × step + 10, so this recovers the slot. The row is ceiling((top − panelHeight)
  // ÷ rowHeight) + 2: a top of 130 under a 100-high panel with 20-high rows gives row 4.
  const int s = ceilDiv(place.left - 10, l.width() + l.hGap);
  return TSheetCell{ceilDiv(place.top - panelHeight, l.rowHeight) + 2, 5 * s + 2};
}

bool WriteTSheet(sheets::Worksheet* ws, const QList<QList<QStringList>>& accounts,
                 const QList<TPlace>& places, const TLayout& l, int perRow, int zoom, int panelHeight) {
  // Mismatched lists or a null sheet write nothing. A bad position or failed setText later returns
  // false after earlier accounts were written.
  if (!ws || accounts.size() != places.size()) return false;
  const sheets::BorderLine thin{sheets::LineStyle::Thin, QColor()};
  int lastRow = 1;
  for (int k = 0; k < accounts.size(); ++k) {
    const QList<QStringList>& cells = accounts[k];
    const TSheetCell at = TSheetPosition(places[k], l, panelHeight);
    if (at.row < 1 || at.col < 1) return false;
    for (int r = 0; r < cells.size(); ++r)
      for (int c = 0; c < cells[r].size(); ++c)
        if (!cells[r][c].isEmpty() && !ws->setText(at.row + r, at.col + c, cells[r][c])) return false;
    ws->setBorder(sheets::CellRange(at.row, at.col, at.row, at.col + 3), sheets::BorderBottom, thin);
    if (cells.size() > 1)
      ws->setBorder(sheets::CellRange(at.row + 1, at.col + 2, at.row + int(cells.size()) - 1, at.col + 2),
                    sheets::BorderLeft, thin);
    lastRow = std::max(lastRow, at.row + int(cells.size()) - 1);
  }
  const int lastCol = 5 * perRow + 3;
  for (int c = 1; c <= lastCol; ++c) {
    // With slots starting at 5s + 2, remainder 0 is the spacer, 1 and 4 the voucher-number
    // columns, and 2 and 3 the amount columns that get the number format.
    switch ((c - 1) % 5) {
      case 0:
        ws->setColumnWidth(c, 3);
        break;
      case 1:
      case 4:
        ws->setColumnWidth(c, 4);
        break;
      default:
        ws->setColumnWidth(c, 12);
        ws->setNumberFormat(sheets::CellRange(1, c, lastRow, c), QStringLiteral("#,##0.00"));
    }
  }
  const sheets::CellRange all(1, 1, lastRow, lastCol);
  // Height, font and alignment cover rows 1 to lastRow across every slot column, including the
  // empty cells.
  ws->setRowHeight(1, lastRow, 18);
  ws->setFontName(all, QStringLiteral("宋体"));
  ws->setFontSize(all, 9);
  ws->setVerticalAlignment(all, sheets::VAlign::Center);
  ws->setZoom(zoom);  // a zoom the page set-up refuses is left as it was
  return true;
}

QString TExportName(const QString& setName, const QString& year, const QString& month) {
  return setName + year + QStringLiteral("年") + month + QStringLiteral("月_丁字账.xlsx");
}
