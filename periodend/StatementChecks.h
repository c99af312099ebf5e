#pragma once
// The period end's look at the statements it has just written
// (reports/StatementChecks.h says what is checked, and the quick-report
// window runs the same): a difference is a ▲ in the month's memo naming the
// lines and figures; the books close all the same. The stale codes of the
// definition (a formula naming an account the chart no longer has) are told
// here too, with sheet, cell and code.

#include <QString>

#include "periodend/PeriodEndContext.h"
#include "reports/StatementChecks.h"

// The carry-forward figures of a set, read through pe.db (the month's
// transaction), from what pe.formulas read for the month's workbook while
// its caches are still open (the run closes them after the checks), else
// from the lines of pe.year's months up to the last one asked.
CarriedIntoProfit CarriedFromLedger(PeriodEndContext& pe);

// The period end's block after the month's workbook was filled: the stale
// codes of the definition and the differences of the filled workbook, each
// with a ▲ in the memo. Returns the number of lines named; the month is not
// held open by them.
int ReportStatementChecks(PeriodEndContext& pe, const QString& definition, const QString& filled);
