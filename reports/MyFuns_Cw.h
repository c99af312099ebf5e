#pragma once
// Account amounts of the formula language: CW (aliases LEDGERLY, 计算, 财务)
// with its fetch codes, amount bounds and lists of codes joined by "或", and
// the debits, credits and balance of a chosen month (JF1, JF2, DF1, DF2, YE1,
// YE2). Amounts are rounded to the cent. A call that cannot be answered
// throws FormulaCallError.

#include <QString>
#include <optional>

#include "reports/FetchCodes.h"

// CW: the account (a code matched as a prefix, or codes joined by "或"), the
// fetch code, the month argument (0 = the context month) and the low and
// high amounts. A bound that is not given is no bound; one that is given,
// whatever its value, is one.
double CwAmount(FormulaContext& ctx, const QString& account, const QString& fetchCode, const QString& month,
                const std::optional<QString>& low = std::nullopt,
                const std::optional<QString>& high = std::nullopt);

enum class MonthKind { Absolute, Relative };
enum class Side { Debit, Credit };

// JF1, DF1 (absolute month, 0 = the context month) and JF2, DF2 (months
// counted from the context month): the voucher sums of one month.
double MonthDebitCredit(FormulaContext& ctx, MonthKind kind, Side side, const QString& account,
                        const QString& month);

// YE1, YE2: the balance at the end of one month of one account (no list).
double MonthBalance(FormulaContext& ctx, MonthKind kind, const QString& account, const QString& month);

// A fetch code below 100 of the accounts that begin with one of the
// prefixes, with a month argument from -11 to 12 that is not after the
// context month; amount bounds aside, what CW gives.
double AccountAmount(FormulaContext& ctx, const QStringList& prefixes, int code, int month);

// The figure's column of the per-account balances.
double AccountBalance::*AccountColumn(BalanceFigure figure);
