#pragma once
// What the analytical windows compute without widgets: the balance rows of
// a month read from the set's balance query, the cross table of accounts
// against the items of one class, the twelve-month table, the multi-year
// ledger look-up's spans and rows, and their export layouts. Figures are
// summed in whole units of their last decimal (amounts in cents, quantities
// in ten-thousandths), so that a sum agrees to the cent with the ledgers.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "books/LedgerRows.h"

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// ---------------------------------------------------------------- figures

// An amount in cents or a quantity in ten-thousandths.
using Units = qint64;
Units AmountUnits(double value);
Units QuantityUnits(double value);
// The shortest plain text of an amount (cents) or a quantity: "1250.5", "-3".
QString AmountUnitsText(Units cents);
QString QuantityUnitsText(Units units);
// A price amount ÷ quantity (both in units) as plain text; "0" without a quantity.
QString PriceText(Units cents, Units quantity, int places);

// One row of JDY_YM_Kmfz5 (or JDY_YM_Kmfz6, which adds the names) for a
// month: a leaf account and an item (id "0": none).
struct BalanceRow {
  QString kjdm, fzdm1 = QStringLiteral("0");
  int kjfx = 0, kjsx = 0;  // kjfx -1: no side (counted credit-side)
  QString kjkmmc, fzkmmc;  // Kmfz6 only
  int fzkmbh = 0;          // Kmfz6 only; 0 without an item
  Units ncSL = 0, ncJE = 0, SL = 0, JE = 0;
  Units jfslYJ = 0, jfjeYJ = 0, dfslYJ = 0, dfjeYJ = 0;
  Units jfslLJ = 0, jfjeLJ = 0, dfslLJ = 0, dfjeLJ = 0;
  Units slYE = 0, jeYE = 0;
};
QList<BalanceRow> ReadBalanceRows(jetdb::Dataset& rows);

// The set's name and months as the cross table's panel shows them:
// "测试账套(启用年月:2025.4; 记账年月:2025.7)".
QString CrossSetText(const LedgerSet& set);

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

// ---------------------------------------------------------------- twelve months

struct YearMonth {
  int year = 0, month = 0;
  bool operator==(const YearMonth&) const = default;
};
// Slots 0 to 12: "本年1月至本月" (backwards false) or "从本月起，往前12个月".
// All (0, 0) when the year is below 1972 or the month below 1.
QList<YearMonth> TwelvePeriods(int year, int month, bool backwards);
// The block start column of slots 1 to 12 (index 0 unused): 12b − 8 when the
// slot lies from the set's start month to the query month, else 0.
QList<int> TwelveBlockColumns(const QList<YearMonth>& periods, YearMonth begin, YearMonth query);

// The accounts of the set as the table reads them.
struct TwelveAccount {
  QString dm, mc;
  int jc = 1, fx = 0, sx = 0;  // fx -1: no side (counted credit-side)
  bool leaf = true;
};

struct TwelveInput {
  int kind = 1;          // 1 accounts, 2 items of the ticked accounts, 3 accounts with their items
  int level = 5;         // kinds 1 and 3: levels 1 to level
  QStringList ticked;    // kind 2: the ticked account codes
  bool monthly = false;  // 月度表; else 年度表
  bool backwards = false;
  YearMonth query, begin;
  QList<TwelveAccount> accounts;      // code order
  QHash<QString, QString> itemNames;  // by id
};

// Reads the balance rows of a month (0: the year's opening); false when the
// query cannot be opened (its message already shown).
using BalanceFetch = std::function<bool(int year, int month, QList<BalanceRow>* rows)>;

// The balance rows of every month of one year from one read of the year's
// lines grouped by account, item and month, the year's opening rows and the
// chart: month(m) gives the rows JDY_YM_Kmfz5 gives for the year and month m
// (0: the year's opening), without a query per month.
class YearBalances {
 public:
  // False when a statement cannot be opened (its message shown).
  bool read(const QString& dbName, int year);
  QList<BalanceRow> month(int month) const;

 private:
  struct Key {
    QString kjdm, fzdm1;
  };
  struct Moves {
    Units jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
  };
  struct Opening {
    int month = 0;
    Units ncSL = 0, ncJE = 0, SL = 0, JE = 0;
    Moves cumulative;
  };
  QList<Key> m_keys;                          // every account and item of the year, in code and item order
  QHash<QString, QList<Opening>> m_openings;  // by kjdm + "|" + fzdm1
  QHash<QString, QList<QPair<int, Moves>>> m_moves;  // by key: month and its sums
  QHash<QString, QPair<int, int>> m_chart;           // code -> normal side, attribute
  int m_year = 0;
};

constexpr int TwelveColumns = 151;
constexpr int TwelveCodeCol = 148, TwelveItemIdCol = 149, TwelveItemNameCol = 150;

// The grid's header rows 0 to 3. The group labels go into the price column,
// else the amount column, else the quantity column, as shown says.
QList<QStringList> TwelveHeader(const QList<YearMonth>& periods, bool monthly, bool priceShown,
                                bool amountShown);
// The data rows (each TwelveColumns cells, row numbers in column 0) and the
// total row "合计" last. A balance summed under a parent is taken on the
// parent's side: a leaf of the other side counts against it.
QList<QStringList> TwelveRows(const TwelveInput& in, const BalanceFetch& fetch);

// "<set>_<year>_科目12个月数据表.xlsx"
QString TwelveExportName(const QString& setName, const QString& year);

// ---------------------------------------------------------------- multi-year look-up

struct AllMxzYear {
  int year = 0;
  int firstMonth = 1, lastMonth = 12;
  // "(month >= 3) " etc., as the span gives it.
  QString monthCondition;
};
// One entry per year of the span, in order.
QList<AllMxzYear> AllMxzYears(int y1, int m1, int y2, int m2);

// The ledger query of a ledger type: 0 Zbzz13, 1 ZbmxA13, 2 Zbmf14.
QString AllMxzQuery(int ledgerType);
// The select of one year: the query, its months and, with an item id of 0
// or more (ledger type 2), that item's rows.
QString AllMxzSql(int ledgerType, const AllMxzYear& year, qint64 itemId);

constexpr int AllMxzColumns = 21;
// The grid texts of one ledger row (numbered rowNo); names are filled later.
struct AllMxzRow {
  QString kjdm, fzdm1;
  LedgerQueryRow row;
};
QList<AllMxzRow> ReadAllMxzRows(jetdb::Dataset& rows);
QStringList AllMxzRowTexts(const AllMxzRow& r, int rowNo, int ledgerType);
// Steps through the statement (AllMxzSql) on the set's file and appends each
// row's grid texts to texts, numbered on from its size: the same texts as
// ReadAllMxzRows and AllMxzRowTexts over the opened query, without holding a
// snapshot of millions of rows. params: the query's values, as OpenQuery
// takes them. With accountNames each row's account name (column 2) is filled
// in from it by code; with itemNames an item row's item name (column 3) by
// item id, where the id is listed. False after showing the data layer's
// message.
bool StreamAllMxzTexts(const QString& dbName, const QString& sql, const QStringList& params, int ledgerType,
                       QList<QStringList>& texts, const QHash<QString, QString>* accountNames = nullptr,
                       const QHash<QString, QString>* itemNames = nullptr);
// The same texts worked out in the program from the voucher lines and
// opening rows of the code range from to to (itemId 0 or more: that item's
// only), read once by one statement stepped for each year of years: for each
// year in turn the rows the ledger query of ledgerType gives for its months,
// with the openings, each line or voucher entry with its running balance,
// the month's and the year's totals. Rows that the query's order leaves equal
// follow the side (debit first). False after showing the data layer's
// message; no row is added then.
bool BuildAllMxzTexts(const QString& dbName, int ledgerType, const QString& from, const QString& to,
                      qint64 itemId, const QList<AllMxzYear>& years, QList<QStringList>& texts,
                      const QHash<QString, QString>* accountNames = nullptr,
                      const QHash<QString, QString>* itemNames = nullptr);
QStringList AllMxzTitles();
// The export's format code: mode 0 → 1; else 24 for an item in foreign
// currency (ledger type 2), 23 for a leaf of attribute 4 or 14, else 21.
int AllMxzExportFormat(int mode, int ledgerType, bool foreignItem, int attribute);
QString AllMxzExportName(const QString& setName, const QString& y1, const QString& m1, const QString& y2,
                         const QString& m2);
