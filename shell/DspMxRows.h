#pragma once
// What the ledger drill-down computes from its query rows: the month-end
// balances, the grid texts of each row, the export file name.

#include <QList>
#include <QString>
#include <QStringList>

// Value rounded to decimals, a half to the even neighbour.
double RoundHalfEven(double value, int decimals);
// A number as the grid cell keeps it: plain digits, no separators.
QString PlainNumber(double value);

// Ledger row kinds (the query's flag).
enum LedgerFlag {
  FlagFromLastYear = 0,
  FlagFromLastMonth = 1,
  FlagLine = 3,
  FlagMonthTotal = 8,
  FlagCumulative = 9
};

struct LedgerRow {
  QString year, month, day, pzh, fjs, zy;
  int flag = 0;
  double jfje = 0, dfje = 0, yeje = 0;
  double jfsl = 0, jfdj = 0, dfsl = 0, dfdj = 0, yesl = 0, yedj = 0;  // the item ledger's
};

// The drill-down's 16 grid columns.
constexpr int kDspMxCols = 16;

// Twelve texts, the balance at the end of each month: from the row just
// before each month-total row (empty for a month without one).
QStringList MonthBalances(const QList<LedgerRow>& rows);

// The 16 texts of grid row rowNo for a query row. Kind 2 adds the quantity
// and price columns; with totalsOnly a month-total row of kinds 0 and 1 shows
// its month's balance from monthBalances.
QStringList LedgerRowTexts(const LedgerRow& row, int rowNo, int kind, bool totalsOnly,
                           const QStringList& monthBalances);

// The heads of columns 10-15: quantities for attribute 4 or 14, else
// foreign amounts for a foreign-currency item; empty for neither.
QStringList QuantityHeads(int attribute, int currencyFlag);
bool ShowsQuantityColumns(int attribute, int currencyFlag);

// The export's file name: heading + "_" + year + "年.xlsx" without blanks.
QString LedgerExportName(const QString& heading, const QString& year);

// The source query of a kind and its code range; empty sql for an item id
// that is not a number or an unknown kind.
struct LedgerSource {
  QString sql, codeFrom, codeTo;
};
LedgerSource LedgerSourceFor(int kind, const QString& code, const QString& auxId);
