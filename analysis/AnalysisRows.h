#pragma once
// What the analytical windows share without widgets: the balance rows of a
// month read from the set's balance query, and their figures summed in
// whole units of their last decimal (amounts in cents, quantities in
// ten-thousandths), so that a sum agrees to the cent with the ledgers. Each
// window's own rows are in its file: CrossRows, TwelveMonthRows,
// LookupRows, StockRows, SummaryRows, TAccountLayout, AgingRows.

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
// The rows of JDY_YM_Kmfz6 of a month over every account (codes "0" to
// "z"), worked out from one read of the year's lines and openings with the
// steps of the set's balance queries (reports/FormulaBalances.h), the chart's
// leaf names (kjkmEndALL) and the items joined as the query joins them: a
// year of many lines costs one pass over its index instead of the nested
// query's joins. False when they cannot be read (the data layer has shown
// why).
bool ReadMonthBalanceRows(const QString& dbName, int year, int month, QList<BalanceRow>* rows);

// The set's name and months as the cross table's panel shows them:
// "测试账套(启用年月:2025.4; 记账年月:2025.7)".
QString CrossSetText(const LedgerSet& set);
