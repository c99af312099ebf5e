#pragma once
// After a month's automatic vouchers: the income and expense accounts that
// still hold a balance although no carry-forward will take them (the one
// that lists them is paused or outside its interval, or none lists them).
// A set closes its income and expense at the latest in December, and in
// every month when a carry-forward of them runs monthly (at quarter ends
// when one runs quarterly); in those months such accounts are named in the
// memo with a ▲. A set that carries them only at the year end is not told
// in the other months.

#include "periodend/PeriodEndContext.h"

// The number of accounts named (0 when none, or the month is not one the
// set closes its income and expense in). Reads through pe.db; a failure to
// read is a memo line and counts as one.
int ReportOpenProfitAndLoss(PeriodEndContext& pe);
