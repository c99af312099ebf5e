#pragma once
// The dynamic T-accounts without widgets: the layout values scaled by the
// zoom, the number of T-accounts per row, each T-account's cells (its
// openings, the month's voucher lines on both sides, its totals and
// balance), their places packed into columns or in aligned rows, and the
// workbook that keeps the T shapes.

#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// Pixels; the font size in points.
struct TLayout {
  int left = 10;
  int top = 110;  // the first row's top: the settings panel's bottom + 10
  int hGap = 20, vGap = 20;
  int font = 9;
  int widths[4] = {40, 100, 100, 40};
  int rowHeight = 20;
  // A T-account's width: its four columns and 3.
  int width() const { return widths[0] + widths[1] + widths[2] + widths[3] + 3; }
};
// The base values with the gaps, font, widths and row height scaled to
// ceiling(base × zoom ÷ 100).
TLayout ScaledTLayout(int zoom, int panelBottom);

// T-accounts per row: the typed count, or while fitting the screen as many
// as (clientWidth − 10) holds; at least 1 and at most count.
int TPerRow(const TLayout& l, int typed, bool fitScreen, int clientWidth, int count);

// One row of JDY_YM_Kmzz1: a level-1 account's month, figures as the query
// gives them; kjfx 0 debit, 1 credit (leaves without a side, or not in the
// chart, among them, as the query counts them).
struct TSummaryRow {
  QString kjdm, mc;
  int kjfx = 0;
  QString ncYE0, ncYE1, jfYJ, dfYJ, jfLJ, dfLJ, YE;
};
QList<TSummaryRow> ReadTSummary(jetdb::Dataset& rows);

// One voucher line of the month with its account's normal side (0 debit,
// 1 credit: also when the account has none or is not in the chart).
struct TLine {
  QString pzh, kjdm, jfje, dfje;
  int fx = 1;
};
QList<TLine> ReadTLines(jetdb::Dataset& rows);

// The rows of the month before as the month's rows give them: each balance
// less the month's movements on its row's side; an account without an
// opening or anything booked before the month has none. So the month's
// summary is read once, not twice.
QList<TSummaryRow> TPreviousMonthRows(const QList<TSummaryRow>& month);

// The month opening: the year opening in January, the start month's
// opening in the set's start month, else the previous month's balance of
// the account on the same side ("0.00" when it has none).
QString TMonthOpening(const TSummaryRow& row, int year, int month, int beginYear, int beginMonth,
                      const QList<TSummaryRow>& previous);

// Which body rows a T-account shows.
struct TContent {
  bool yearOpening = false, monthOpening = true, vouchers = true, monthTotals = true, cumulative = false,
       monthEnd = true;
};

// The cells of T-account index (from 0): row 0 the header, then the body
// rows; four columns each. The voucher lines are those of accounts below
// the level-1 code; when the month's summary splits that account by its
// leaves' normal sides (bySide), only the lines of the row's side.
QList<QStringList> TAccountCells(int index, const TSummaryRow& row, const QString& monthOpening,
                                 const QList<TLine>& lines, const TContent& content, bool bySide = false);
// Whether the summary holds another row of the same level-1 code.
bool TSplitBySide(const QList<TSummaryRow>& rows, int index);

struct TPlace {
  int left = 0, top = 0;
  bool operator==(const TPlace&) const = default;
};
// Places of T-accounts of the given heights: aligned rows, or packed into
// perRow columns (each to the column whose bottom is highest, the leftmost
// on a tie).
QList<TPlace> ArrangeTAccounts(const QList<int>& heights, int perRow, const TLayout& l, bool aligned);

// The sheet's first row and column of a T-account at place (rows and
// columns from 1): slot s := ceiling((left − 10) ÷ (W + gap)), row
// ceiling((top − panelHeight) ÷ header height) + 2, column 5s + 2.
struct TSheetCell {
  int row = 0, col = 0;
};
TSheetCell TSheetPosition(const TPlace& place, const TLayout& l, int panelHeight);

// Writes every T-account's cells from its sheet position, the header's
// bottom border and the stem between the two amount columns, the column
// widths of perRow slots, rows 18 high in 宋体 9, and the page zoom.
bool WriteTSheet(sheets::Worksheet* ws, const QList<QList<QStringList>>& accounts,
                 const QList<TPlace>& places, const TLayout& l, int perRow, int zoom, int panelHeight);

// "<set><year>年<month>月_丁字账.xlsx"
QString TExportName(const QString& setName, const QString& year, const QString& month);
