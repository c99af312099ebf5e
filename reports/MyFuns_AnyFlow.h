#pragma once
// Account flows of the formula language: how much was credited to one
// account and debited to another in the same vouchers, each voucher's share
// taken in proportion to its debits. The period codes are those of the cash
// flows (MyFuns_CashFlow.h) without 16; the vouchers are theirs too.
// Beside them the net movement of an income or expense account with its
// carry-forward to the profit accounts left out, which the income
// statements read.

#include <QString>

#include "reports/FormulaContext.h"

// The flow from the credited account to the debited one in the period,
// rounded to the cent. An account matches a row's code when, without a
// trailing "*", either begins with the other; an empty account, or "*"
// alone, matches nothing. Throws FormulaCallError for an account that holds
// anything but letters and digits.
double AccountFlow(FormulaContext& ctx, int periodCode, const QString& credited, const QString& debited);

// Over the vouchers of the months from..to: each voucher with a row of each
// account and debits other than 0 adds the credits of the credited
// account's rows times the debits of the debited account's rows over its
// debits, negative amounts as they stand; only the two accounts' rows are
// read. Not rounded.
double ComputeAccountFlow(const VoucherTable& vouchers, int from, int to, const QString& credited,
                          const QString& debited);

// The credits less the debits of the account (codes joined by "或") in the
// period, rounded to the cent, leaving out every voucher that also has a line
// on one of the profit accounts (codes joined by "或"): whatever such a
// voucher books on the account is its carry-forward, however the voucher
// pairs its lines. Red-ink amounts and returns booked on the other side net
// as they stand. In the set's start year a period that covers every month
// before the start month adds the openings' cumulative amounts of those
// months (see OpeningsMovement). Throws FormulaCallError for a code that is
// none, for no profit account, and when a table cannot be read.
double ProfitLossNet(FormulaContext& ctx, int periodCode, const QString& profits, const QString& account);

// The net of ProfitLossNet over the year's months from..to: the account's
// month sums less its lines in the vouchers that carry to the profit
// accounts (carried holds at least those); the lists are folded prefixes.
// Not rounded.
double ComputeProfitLossNet(const CodeTable<AccountMonthSum>& sums, int year, const VoucherTable& carried,
                            int from, int to, const QStringList& profits, const QStringList& account);
