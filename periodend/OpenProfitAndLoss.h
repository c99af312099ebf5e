#pragma once
// After a month's automatic vouchers: the income and expense accounts that
// still hold a balance although no running carry-forward takes it (the one
// that lists them is paused or outside its interval, the ones that run carry
// only balances of the other sign, none lists them, or the balance lies on a
// parent account, which no carry-forward takes). A government set's budget
// income and expenditure accounts that its carry-forwards close count too.
// A set closes them at the latest in December, and in every month when a
// carry-forward of them runs monthly (at quarter ends when one runs
// quarterly), or would run so but for its pause (the timing it had before
// is kept with it); in those months such accounts are named in the memo
// with a ▲. A set that carries them only at the year end is not told in the
// other months.

#include "periodend/PeriodEndContext.h"

// The number of accounts named (0 when none, or the month is not one the
// set closes its income and expense in). Reads the chart and the
// definitions through pe.db and the month's balances through its formula
// context (PeriodEndContext::MonthEndBalances); a failure to read is a memo
// line and counts as one.
int ReportOpenProfitAndLoss(PeriodEndContext& pe);
