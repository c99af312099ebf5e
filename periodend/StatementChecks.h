#pragma once
// The period end's look at the statements it has just written, so that a
// figure left off every line (or put on two) is never silent. A statement
// sheet declares the lines it is checked on in hidden marker cells
// (reports/ReportTemplates.h, StatementMarkerText), which the shipped
// templates carry into a set's definition and the fill leaves as they are:
//
//   assets = equities       each balance column of a balance sheet;
//   closingcash = money     a cash-flow statement's closing cash in each column
//                           whose period ends with the month, against the
//                           balance sheet's money at the month's end;
//   result = carried        an income or surplus statement's result (its
//                           lines added and taken away) in each column of the
//                           month, the quarter or the year so far, against what
//                           the carry-forwards moved into its profit accounts
//                           in that period, where they ran and took everything.
//
// A check whose cells are not declared (a definition edited by hand, a
// marker that does not read), or whose figure is no number (a failed
// formula, told by the fill), does not run. A difference is a ▲ in the
// month's memo naming the lines and figures; the books close all the same.
// The stale codes of the definition (a formula naming an account the chart
// no longer has) are told here too, with sheet, cell and code.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "periodend/PeriodEndContext.h"

namespace sheets {
class Workbook;
}

// What the carry-forwards moved into the profit accounts (credits less
// debits, on those accounts or below them) in months first to last of the
// report's year; nothing when that cannot be told: none ran in the last
// month, some income or expense of the period was not carried, or the period
// reaches before the set's start.
using CarriedIntoProfit =
    std::function<std::optional<double>(const QStringList& profit, int firstMonth, int lastMonth)>;

// The differences in a filled workbook for a report month, one memo line
// each ("　　【资产负债表】资产总计（期末余额）…").
QStringList StatementCheckFaults(const sheets::Workbook& filled, int month, const CarriedIntoProfit& carried);

// The carry-forward figures of a set: the months' movements of pe.year from
// the formula context (the year the fill read), and through pe.db (the
// month's transaction) the lines of the vouchers that book on the profit
// accounts. Throws FormulaCallError when the context cannot give them.
CarriedIntoProfit CarriedFromLedger(PeriodEndContext& pe);

// The period end's block after the month's workbook was filled: the stale
// codes of the definition and the differences of the filled workbook, each
// with a ▲ in the memo. Returns the number of lines named; the month is not
// held open by them.
int ReportStatementChecks(PeriodEndContext& pe, const QString& definition, const QString& filled);
