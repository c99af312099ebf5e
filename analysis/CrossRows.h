#pragma once
// The cross table of accounts against the items of one class (TfrmScCrossTab):
// its grid, the switch of one group and its workbook.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "analysis/AnalysisRows.h"
#include "books/LedgerRows.h"

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// ---------------------------------------------------------------- cross table

// The six figures, in the order of the window's choice and pop-up.
enum class CrossFigure { YearOpening, MonthEnd, MonthDebit, MonthCredit, YearDebit, YearCredit };
QString CrossFigureCaption(int figure);
QString CrossFigureMenuText(int figure);
// The item classes of the class choice (户头 … 摊销或预提).
QStringList CrossClassCaptions();
bool InCrossClass(int classIndex, int bh);

struct CrossTable {
  // 0 nothing read, 1 no rows, 2 no rows of the class, 3 rows but no item, 4 loaded.
  int state = 0;
  QList<BalanceRow> rows;  // the class's rows, in account-code and item-name order
  QStringList accounts;    // account names, code order, letter case ignored for repeats
  QStringList items;       // item names, sorted byte-wise in GBK (SortStrings)
};
// The table of the month's rows (from JDY_YM_Kmfz6) for one class.
CrossTable BuildCrossTable(const QList<BalanceRow>& all, int classIndex);

// The grid of a loaded table, every cell: row 0 column numbers, column 0 row
// numbers, row 1 the group names (in each group's price column; in
// 金额式 also in its amount column), row 2 the labels, rows from 3 the row
// names and figures (zeros empty; the last row of a pair wins).
QList<QStringList> CrossGridTexts(const CrossTable& t, int figure, bool itemsAsColumns, bool amountOnly);
// Switches the group of column col (any of its three) to another figure: its
// label and, for every row with ledger rows, its three cells (zeros as "0").
void SwitchCrossGroup(const CrossTable& t, QList<QStringList>* grid, int col, int figure,
                      bool itemsAsColumns);
// The amount column of the group that column col belongs to (col from 2).
int CrossAmountColumn(int col);
// The group's name at column col: its amount column's row-1 text, or the one before it.
QString CrossGroupName(const QList<QStringList>& grid, int col);
// The first row of a pair; nullptr when the pair has no ledger rows.
const BalanceRow* FindCrossPair(const CrossTable& t, const QString& account, const QString& item);

// The workbook of the grid (every cell, as the window holds them): the
// layout of the printed table, with its title, set and month.
bool WriteCrossSheet(sheets::Worksheet* ws, const QList<QStringList>& grid, bool amountOnly,
                     const QString& setName, const QString& year, const QString& month);
QString CrossExportName(const QString& setName, const QString& year, const QString& month);
// Grids wider than this are not exported (the preview takes them).
constexpr int CrossExportMaxColumns = 250;
