#pragma once
// What the opening-balance summary reads: the saved query of each view,
// the grid row of a query row, and the six column totals.

#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

// 0 总帐科目, 1 明细科目, 2 辅助科目.
QString ScNcYe2QueryName(int view);

// The 14 cells of grid row n for the current record of the view's query:
// a figure only when it is not 0, amounts rounded to 2 decimals and
// quantities (columns 7, 11, 12, 13) to 4.
QStringList ScNcYe2RowCells(jetdb::Dataset& q, int view, int n);

struct ScNcYe2Totals {
  double ncDebit = 0;     // year opening of debit-side rows
  double ncCredit = 0;    // year opening of credit-side rows
  double jfLJ = 0;        // cumulative debits
  double dfLJ = 0;        // cumulative credits
  double monthDebit = 0;  // month opening of debit-side rows
  double monthCredit = 0;
};
// Walks every record of the view's query; each total rounded to 2 decimals.
ScNcYe2Totals ScNcYe2Sum(jetdb::Dataset& q, int view);
