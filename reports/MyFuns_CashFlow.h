#pragma once
// Cash flows of the formula language: how much money came in from, or went
// out to, given counter-accounts. The ledger does not pair them, so each
// voucher with a line on a money account shares its money movement out over
// its counter-accounts in proportion to their amounts on the other side.
// The period comes from the function's name as a period code:
//
//   code  vouchers    months          code  vouchers    months
//   11    this year   M               21    last year   M
//   12    this year   m1 to m2        22    last year   m1 to m2
//   13    this year   1 to M          23    last year   1 to M
//   14    this year   q to M          24    last year   q to M
//   16    this year   M-1 (January: December of last year)
//                                     25    last year   all
//
// (M the context month, m1 and m2 its range, q the first month of its
// quarter.) A call that cannot be answered throws FormulaCallError.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "reports/FormulaContext.h"

// The vouchers and months a period code reads; zero when it reads nothing
// (codes 12 and 22 with a range of 0 to 0).
struct FlowPeriod {
  bool zero = false;
  bool lastYear = false;
  int from = 0;
  int to = 0;
};
FlowPeriod PlanFlowPeriod(const FormulaSettings& s, int code);

// The counter-accounts of a call: its non-empty arguments, each a code
// matched as a prefix (a trailing "*" ignored); none, or an empty one,
// matches every account. Throws for more than 100, or one that holds
// anything but letters and digits.
QStringList CounterAccounts(const QStringList& arguments);

// The inflow from, or the outflow to, the counter-accounts in the period,
// rounded to the cent; 0 without money accounts.
double CashInflow(FormulaContext& ctx, int periodCode, const QStringList& arguments);
double CashOutflow(FormulaContext& ctx, int periodCode, const QStringList& arguments);

// The sum of the shares (FlowRow::inflowCents or outflowCents) of the
// counter-accounts' rows in the months from..to, read from the accounts'
// month sums.
double ComputeCashFlow(bool inflow, const VoucherTable& vouchers, int from, int to,
                       const QStringList& counter);

// Works out the shares of every voucher with a money row. In each voucher a
// negative debit counts as a credit and a negative credit as a debit; the
// money debits are shared out over the credits in proportion to them, and
// the money credits over the debits, in whole cents that add up to the
// money debits and credits exactly. A voucher whose debits or credits come
// to 2^63 cents or more (or hold an amount that is no figure) cannot be
// shared: the table is then not ok, and every flow of it fails.
void ShareMoneyMovements(VoucherTable& vouchers);

// Groups the rows by account once the shares are known and the table's
// accounts and each row's account are set: each row's voucher, each
// account's rows and month sums, each voucher's debits.
void GroupVoucherAccounts(VoucherTable& vouchers);

// The places in vouchers.accounts of the accounts whose code begins with
// one of the prefixes, ascending, each once.
std::vector<size_t> AccountsBeginningWith(const VoucherTable& vouchers, const QStringList& prefixes);

// The account's rows (VoucherTable::accountRows) of the months from..to.
std::pair<const size_t*, const size_t*> AccountRowsIn(const VoucherTable& vouchers, size_t account, int from,
                                                      int to);
