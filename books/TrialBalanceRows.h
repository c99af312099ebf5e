#pragma once
// What the trial balance (科目借贷余一览表) computes without widgets: the
// balance query of each category with a fixed row order, its rows, the
// texts of the grid, the eight column totals, the filters of the window
// (attribute tables, pick list, text) applied in memory, the 小计 rows, the
// export formats offered and the export's file name.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

// ---------------------------------------------------------------- rows

enum class TrialCategory { Level1, Leaf, Item };

// "JDY_YM_kmzz2", "JDY_YM_kmmx2" or "JDY_YM_kmfz6".
QString TrialQueryName(TrialCategory category);
// The statement the window opens. The queries declare no order (the
// level-1 one none for the two sides of one code), so every statement
// names a full one: the same set always shows its rows in the same order.
QString TrialQuerySql(TrialCategory category, bool itemFirst);

struct TrialRow {
  QString code, name, item;
  int side = 0;  // 0 debit, 1 credit
  int kjsx = 0;
  QString itemId;  // fzdm1 (items only)
  // year-opening, month debits, month credits, cumulative debits,
  // cumulative credits, month-end: amounts, then quantities (items only)
  double amount[6] = {0, 0, 0, 0, 0, 0};
  double quantity[6] = {0, 0, 0, 0, 0, 0};
};

QList<TrialRow> ReadTrialRows(jetdb::Dataset& rows, TrialCategory category);

// Grid columns.
enum TrialColumn {
  TrialNo = 0,
  TrialCode = 1,
  TrialName = 2,
  TrialItem = 3,
  TrialSide = 4,
  TrialAmountFrom = 5,     // 5 to 10
  TrialQuantityFrom = 11,  // 11 to 16
  TrialColumns = 17
};
QStringList TrialGridTitles();

// The 17 texts of a row: figures rounded (amounts 2, quantities 4 places),
// a zero left empty.
QStringList TrialRowTexts(const TrialRow& row, int position);
QList<QStringList> TrialGridTexts(const QList<TrialRow>& rows);

// ---------------------------------------------------------------- totals

// Column totals: year-opening debit and credit side, month debits and
// credits, cumulative debits and credits, month-end debit and credit side.
struct TrialTotals {
  double total[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
// Over the rows; with a code, only the rows of that account. Each figure is
// summed as the grid shows it (to the cent), so a total agrees with its cells.
TrialTotals ComputeTrialTotals(const QList<TrialRow>& rows, const QString& code = {});
// What lblSum shows for a click on a column; empty for columns other than 5 to 10.
QString TrialColumnSumText(const TrialTotals& totals, int column);

// ---------------------------------------------------------------- filters

// The attribute tables of the 往来余额表 menu, by the menu's position (2 to 7).
struct TrialAttributeTable {
  QString caption, label;
  QList<int> attributes;
};
// The menu's entries in order; an empty caption is a separator.
QStringList TrialAttributeMenu();
// The table at a menu position; false for the header, separators and the pick list.
bool TrialAttributeTableAt(int position, TrialAttributeTable* table);
QList<TrialRow> RowsWithAttributes(const QList<TrialRow>& rows, const QList<int>& attributes);
// "没有查得相应数据……" naming the label.
QString TrialNoAttributeRowsMessage(const QString& label);

// The text filter: code, name (and item with items) contain the text; a
// blank text takes every row.
QList<TrialRow> RowsMatching(const QList<TrialRow>& rows, const QString& text, TrialCategory category);

// Pick-list entries: one per account, the code padded to 20 and the name.
QStringList TrialPickEntries(const QList<TrialRow>& rows);
// The codes of ticked entries; false when their condition would reach 800
// characters ("勾选了太多的科目，无法过滤！").
bool TrialPickCodes(const QStringList& tickedEntries, TrialCategory category, QSet<QString>* codes);
QList<TrialRow> RowsOfCodes(const QList<TrialRow>& rows, const QSet<QString>& codes);

// The grid texts with a 小计 row after every run of rows of one account,
// each summing that account's rows of shownRows. Nothing is inserted when
// sorted by item first or with fewer than two rows.
QList<QStringList> WithSubtotals(const QList<QStringList>& grid, const QList<TrialRow>& shownRows,
                                 bool itemFirst);

// ---------------------------------------------------------------- exports

// 格式一 … 格式九 (1 to 9) and the import layout (10).
QStringList TrialFormatList(bool auxMode, bool showQty);
int TrialDefaultFormat(bool auxMode, bool showQty);  // the preselected position

// Month-opening figures of a grid row: month-end less month debits plus
// month credits for a debit-side row, the other way round for a credit-side
// one; rounded to 4 places.
double TrialMonthOpening(const QStringList& gridRow, bool quantity);

// "<set>_<year>年<month>月_借贷余一览表.xlsx" (the name made safe by the caller).
QString TrialExportName(const QString& setName, const QString& year, const QString& month);
