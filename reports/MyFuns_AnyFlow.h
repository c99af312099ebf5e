#pragma once
// Account flows of the formula language: how much was credited to one
// account and debited to another in the same vouchers, each voucher's share
// taken in proportion to its debits. The period codes are those of the cash
// flows (MyFuns_CashFlow.h) without 16; the vouchers are theirs too.

#include <QString>

#include "reports/FormulaContext.h"

// The flow from the credited account to the debited one in the period,
// rounded to the cent. An account matches a row's code when, without a
// trailing "*", either begins with the other; an empty account, or "*"
// alone, matches nothing. Throws FormulaCallError for an account that holds
// anything but letters and digits.
double AccountFlow(FormulaContext& ctx, int periodCode, const QString& credited, const QString& debited);

// The walk over the vouchers of the months from..to: each voucher with a row
// of each account and debits other than 0 adds the credits of the credited
// account's rows times the debits of the debited account's rows over its
// debits, negative amounts as they stand. Not rounded.
double ComputeAccountFlow(const VoucherTable& vouchers, int from, int to, const QString& credited,
                          const QString& debited);
