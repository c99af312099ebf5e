#pragma once
// The look at filled statements, so that a figure left off every line (or
// put on two) is never silent: the period end (periodend/StatementChecks.h)
// runs it on the month's workbook, the quick-report window on a filled quick
// report. A statement sheet declares the lines it is checked on in hidden
// marker cells (reports/ReportTemplates.h, StatementMarkerText), which the
// shipped workbooks carry and the fill leaves as they are:
//
//   assets = equities       each balance column of a balance sheet;
//   closingcash = money     a cash-flow statement's closing cash in each column
//                           whose period ends with the month, against the
//                           balance sheet's money at the month's end (for a
//                           workbook without a balance sheet, against the
//                           money the caller gives);
//   result = carried        an income or surplus statement's result (its
//                           lines added and taken away) in each column of the
//                           month, the quarter or the year so far, against what
//                           the carry-forwards moved into its profit accounts
//                           in that period, where they ran and took everything.
//
// A check whose cells are not declared (a workbook edited by hand, a marker
// that does not read), or whose figure is no number (a failed formula, told
// by the fill), does not run; one whose profit accounts the chart no longer
// has is named as such.

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/db/Connection.h"

namespace sheets {
class Workbook;
}
class FormulaContext;

// What the carry-forwards moved into the profit accounts (credits less
// debits, on those accounts or below them) in months first to last of the
// report's year; nothing when that cannot be told: none ran in the last
// month, some income or expense of the period was not carried, or the period
// reaches before the set's start.
using CarriedIntoProfit =
    std::function<std::optional<double>(const QStringList& profit, int firstMonth, int lastMonth)>;

// What a CarriedIntoProfit gives (a NaN) when everything booked on income
// and expense in the period was carried, but none of it into the profit
// accounts (the carry-forwards book elsewhere): the check cannot be made
// and says so.
double CarriedElsewhere();

// The results whose markers name accounts a profit is carried into that
// chart lacks (a new code not carried into the definition, a deleted
// account), one memo line each ("　　【利润表】净利润：4103"): such a check
// cannot be made, and the carried figures give nothing for it.
QStringList StatementCheckGoneAccounts(const sheets::Workbook& filled, const QSet<QString>& chart);

// The money at the month's end where no balance sheet of the workbook
// declares it, and how the lines name it.
struct StatementMoney {
  double value = 0;
  QString named;  // "货币资金（1001、1002、1012 的期末余额）"
};

// The differences in a filled workbook for a report month, one memo line
// each ("　　【资产负债表】资产总计（期末余额）…").
QStringList StatementCheckFaults(const sheets::Workbook& filled, int month, const CarriedIntoProfit& carried,
                                 const std::optional<StatementMoney>& money = std::nullopt);

// The carry-forward figures of a set read through db (inside the period
// end's transaction, or on its own); month is the report month, begin the
// set's start. With filled, the open context the report was just filled
// with (reading the same books), they come from the month sums and the
// profit accounts' vouchers it holds or reads through the code index;
// otherwise, or where it cannot give them, from the lines of the year's
// months up to the last one asked, read once for every column.
CarriedIntoProfit CarriedFromLedgerOn(const jetdb::ConnectionPtr& db, int year, int month, int beginYear,
                                      int beginMonth, FormulaContext* filled = nullptr);
