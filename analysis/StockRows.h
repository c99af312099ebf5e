#pragma once
// What the stock and purchase-sales-stock table computes without widgets:
// its heading rows, its item, subtotal and total rows from the month's
// balance rows of the goods accounts (read with one statement for all the
// ticked accounts; filtered in memory, one pass per item or per account),
// the two display filters, and its workbook.
// Quantities and amounts are summed in whole units (ten-thousandths, cents),
// so that a total agrees to the cent with the goods ledger.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "analysis/AnalysisRows.h"

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// The grid: 25 columns, three heading rows, item rows from row 3, the total
// row last.
constexpr int StockColumns = 25;
constexpr int StockHeadingRows = 3;
constexpr int StockMarkCol = 21, StockItemIdCol = 22, StockCodeCol = 23, StockKindCol = 24;
// The first column of each block: opening, received, issued, sales, margin, closing.
constexpr int StockOpenCol = 3, StockInCol = 6, StockOutCol = 9, StockSaleCol = 12, StockMarginCol = 15,
              StockCloseCol = 18;

enum class StockGrouping { None, ByStock, ByIncome };

struct StockAccount {
  QString code, name;
};
// A goods item (class 3 or 4).
struct StockItem {
  QString id, name, unit;
};

struct StockInput {
  bool monthly = false;               // 月度表; else 年度表
  bool atSetStart = false;            // the month is the set's start month (a monthly opening from SL, JE)
  QList<StockAccount> stock, income;  // the ticked accounts, in list order
  StockGrouping grouping = StockGrouping::None;
  QList<StockItem> goods;  // in name order
  // The month's and the month before's rows of the goods accounts, in item
  // name order, and the items' units by id.
  QList<BalanceRow> current, previous;
  QHash<QString, QString> units;
  // Monthly, not at the set's start: the opening worked back from the
  // month's closing less its movements, in place of the month before's rows
  // (which then need not be read). Only within one year: January's opening
  // is December's closing.
  bool openingFromMonth = false;
};

// The six block titles of row 1 (opening to closing).
QStringList StockBlockTitles(bool monthly);
// Rows 0 to 2: column numbers, block titles, the 数量/单价/金额 labels.
QList<QStringList> StockHeader(bool monthly);
// The rows from row 3: items and subtotals with their figures, then the
// total row "合计"; each StockColumns cells, row numbers in column 0.
QList<QStringList> StockRows(const StockInput& in);
// The rows of the month before as the month's rows give them: each closing
// less the month's movements on its account's normal side.
QList<BalanceRow> StockMonthOpenings(const QList<BalanceRow>& current);
// Whether opening + received − issued lies within 0.1 of the closing amount.
bool StockBalanced(Units opening, Units received, Units issued, Units closing);

// The display filters on rows from row 3 (total row included): only the
// subtotal rows and the last row; only rows with a closing quantity.
QList<QStringList> StockSumRowsOnly(const QList<QStringList>& rows);
QList<QStringList> StockBalanceRowsOnly(const QList<QStringList>& rows);

// The account code ranges (from, to) the period rows are read for: each run
// of ticked accounts that follow one another among the leaf accounts (in
// code order, as the chart lists them), so that no other leaf's lines are
// read and no row is read twice.
QList<QPair<QString, QString>> StockCodeRanges(const QStringList& leaves, const QList<StockAccount>& stock,
                                               const QList<StockAccount>& income);
// Reads the rows of the goods accounts' statement (item names in fzkmmc,
// units in dwmc) into *rows and *units.
void ReadStockRows(jetdb::Dataset& data, QList<BalanceRow>* rows, QHash<QString, QString>* units);
// The statement of the goods accounts' rows of a month (parameters: the
// first and last account code, year, month).
QString StockPeriodSql();
// The statement the same rows of a month come from for `codes` accounts at
// once, straight from the voucher lines, openings, chart and items (in parts
// the reader sums): parameters pYear, pMonth, then pKjdm1 to
// pKjdm<codes>, each account's code.
QString StockAccountsSql(int codes);
// Runs that statement on the dataset's connection for the accounts of
// `codes` (each once) and reads into *rows the rows the first statement
// gives, in item-name order (then account and item code), and into *units
// the items' units; throws jetdb::Error. No codes read nothing.
void ReadStockAccounts(jetdb::Dataset& data, const QStringList& codes, int year, int month,
                       QList<BalanceRow>* rows, QHash<QString, QString>* units);

// "<set>_<year>年<month>月_库存、进销存表.xlsx"
QString StockExportName(const QString& setName, const QString& year, const QString& month);
// The number format of quantities and prices with 0 to 4 decimals.
QString StockNumberFormat(int decimals);
// The sheet of the grid (every row, headings included, as the window holds
// them): title, unit, month, headings and rows laid out for printing.
bool WriteStockSheet(sheets::Worksheet* ws, const QList<QStringList>& grid, int decimals,
                     const QString& unitName, const QString& year, const QString& month);
