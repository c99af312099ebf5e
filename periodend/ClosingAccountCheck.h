#pragma once
// After December's automatic vouchers: the closing accounts that still hold a
// balance. A closing account is one the carry-forwards book into and one of
// them also empties (本年利润, closed at the year end into 利润分配; a
// government or non-profit set's 结余 accounts): when its year-end
// carry-forward is paused (the data check pauses one whose receiving account
// is gone), outside its interval or missing, the year's result never reaches
// the account it belongs in, and next year would open with it. Such an
// account is named in the memo with a ▲, with the reason, as open income and
// expense are (periodend/OpenProfitAndLoss.h), and like them it keeps the
// month open. A carry-forward that was due and left it was refused or
// failed, which the generation tells and which holds the month already. A balance of the sign that every
// carry-forward listing the account declines by its condition ("大于零才转出": an operating loss that stays
// where it is) is the set's design and is not told.

#include "periodend/PeriodEndContext.h"

// The number of accounts named (0 in every month but December). Reads the
// definitions through pe.db and the balances from the formula context
// (PeriodEndContext::MonthEndBalances); a failure to read is a memo line and
// counts as one.
int ReportClosingAccountsLeft(PeriodEndContext& pe);
