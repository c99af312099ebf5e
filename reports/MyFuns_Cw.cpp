#include "reports/MyFuns_Cw.h"

#include <cmath>
#include <limits>

#include "foundation/MyStrUtils.h"
#include "platform/db/JetValue.h"

namespace {

double Money(long double sum) { return RoundToDecimals(double(sum), 2); }

// A balance figure of the per-account rows (a table that could not be read
// makes the call fail).
double SumBalances(FormulaContext& ctx, const QStringList& prefixes, const FetchPlan& p) {
  // The year's openings and the opening row's month opening sum the year's
  // opening rows alone, whatever the month.
  const bool yearly = p.figure == BalanceFigure::Opening || p.figure == BalanceFigure::StartOpening;
  const CodeTable<AccountBalance>& t =
      yearly ? ctx.accountBalancesOfYear(p.year, p.month) : ctx.accountBalances(p.year, p.month);
  const auto column = AccountColumn(p.figure);
  long double sum = 0;
  ForEachMatchingRow(t, prefixes, [&](const AccountBalance& r) { sum += r.*column; });
  return Money(sum);
}

// Voucher sums of the years Y−1 and Y (the context's dataset).
double SumVouchers(FormulaContext& ctx, const QStringList& prefixes, int year, int from, int to, bool debit) {
  const CodeTable<AccountMonthSum>& t = ctx.accountMonthSums();
  long double sum = 0;
  ForEachMatchingRow(t, prefixes, [&](const AccountMonthSum& r) {
    if (r.year == year && r.month >= from && r.month <= to) sum += debit ? r.jfjeHJ : r.dfjeHJ;
  });
  return Money(sum);
}

double Bound(const QString& text) {
  double v = 0;
  if (!jetdb::parseNumber(text, &v) || !std::isfinite(v)) throw FormulaCallError();
  return v;
}

// The low and high amounts: with both, a low above the high (or the same
// text twice) keeps what lies above the low; otherwise the value stays when
// it lies from the low up to below the high. Either may be missing.
double ApplyBounds(double value, const std::optional<QString>& low, const std::optional<QString>& high) {
  if (!low && !high) return value;
  const double inf = std::numeric_limits<double>::infinity();
  const double l = low ? Bound(*low) : -inf;
  const double h = high ? Bound(*high) : inf;
  if (l > h || (low && high && *low == *high)) return value > l ? RoundToDecimals(value - l, 2) : 0;
  if (l < h) return l <= value && value < h ? value : 0;
  return value;  // the same amount written two ways
}

}  // namespace

double AccountAmount(FormulaContext& ctx, const QStringList& prefixes, int code, int k) {
  const FetchPlan p = PlanFetch(ctx.settings(), code, k, FetchTarget::Accounts);
  switch (p.kind) {
    case FetchPlan::Kind::Balances:
      return SumBalances(ctx, prefixes, p);
    case FetchPlan::Kind::VoucherSums:
      return SumVouchers(ctx, prefixes, p.year, p.from, p.to, p.debit);
    case FetchPlan::Kind::Zero:
      break;
  }
  return 0;
}

namespace {

// Codes from 100: each account and item row of the period passes the sign
// filter before the rows are summed.
double CwAmountSigned(FormulaContext& ctx, const QStringList& prefixes, int base, int sign) {
  const FetchPlan p = PlanFetch(ctx.settings(), base, 0, FetchTarget::Accounts);
  if (p.kind != FetchPlan::Kind::Balances) return 0;
  const CodeTable<ItemBalance>& t = ctx.itemBalances(p.year, p.month);
  double ItemBalance::*column = &ItemBalance::jeYE;
  if (p.figure == BalanceFigure::Opening) column = &ItemBalance::ncJE;
  if (p.figure == BalanceFigure::StartOpening) column = &ItemBalance::JE;
  long double sum = 0;
  ForEachMatchingRow(t, prefixes, [&](const ItemBalance& r) { sum += SignFiltered(r.*column, sign); });
  return Money(sum);
}

}  // namespace

double AccountBalance::*AccountColumn(BalanceFigure figure) {
  switch (figure) {
    case BalanceFigure::Opening:
      return &AccountBalance::ncYE0;
    case BalanceFigure::MonthDebit:
      return &AccountBalance::jfYJ;
    case BalanceFigure::MonthCredit:
      return &AccountBalance::dfYJ;
    case BalanceFigure::CumDebit:
      return &AccountBalance::jfLJ;
    case BalanceFigure::CumCredit:
      return &AccountBalance::dfLJ;
    case BalanceFigure::Balance:
      return &AccountBalance::YE;
    case BalanceFigure::StartOpening:
      break;
  }
  return &AccountBalance::ncYE1;
}

double CwAmount(FormulaContext& ctx, const QString& account, const QString& fetchCode, const QString& month,
                const std::optional<QString>& low, const std::optional<QString>& high) {
  const QStringList prefixes = AccountPrefixes(account, true);
  const int code = FormulaInteger(fetchCode);
  int k = FormulaInteger(month);
  int base = 0, sign = 0;
  if (code >= 100 && !SplitSignedCode(code, base, sign)) throw FormulaCallError();
  if (code < 100) PlanFetch(ctx.settings(), code, 0, FetchTarget::Accounts);  // refuses an unknown code
  if (k > 12 || k > ctx.settings().month) return 0;
  if (k < -11) k = -11;
  if (prefixes.isEmpty()) return 0;
  if (code >= 100) return CwAmountSigned(ctx, prefixes, base, sign);
  return ApplyBounds(AccountAmount(ctx, prefixes, code, k), low, high);
}

namespace {

// The year and month a JF, DF or YE call reads; month 0 (an absolute month
// that is negative, past December or past the context month) matches no
// voucher and gives the year opening of the balances.
std::pair<int, int> ChosenMonth(const FormulaSettings& s, MonthKind kind, const QString& month) {
  const int arg = FormulaInteger(month);
  if (kind == MonthKind::Absolute) {
    int m = arg == 0 ? s.month : arg;
    if (m < 0 || m > 12 || m > s.month) m = 0;
    return {s.year, m};
  }
  int m = s.month + arg;
  if (m <= 0) return {s.year - 1, m + 12};
  return {s.year, m};
}

}  // namespace

double MonthDebitCredit(FormulaContext& ctx, MonthKind kind, Side side, const QString& account,
                        const QString& month) {
  const QStringList prefixes = AccountPrefixes(account, true);
  const auto [year, m] = ChosenMonth(ctx.settings(), kind, month);
  if (prefixes.isEmpty()) return 0;
  return SumVouchers(ctx, prefixes, year, m, m, side == Side::Debit);
}

double MonthBalance(FormulaContext& ctx, MonthKind kind, const QString& account, const QString& month) {
  const FormulaSettings& s = ctx.settings();
  const QStringList prefixes = AccountPrefixes(account, false);
  const auto [year, m] = ChosenMonth(s, kind, month);
  if (kind == MonthKind::Absolute && year == s.beginYear && m < s.beginMonth) return 0;
  if (kind == MonthKind::Relative && (year < s.beginYear || (year == s.beginYear && m < s.beginMonth)))
    return 0;
  if (prefixes.isEmpty()) return 0;
  FetchPlan p;
  p.year = year;
  p.month = m;
  p.figure = BalanceFigure::Balance;
  return SumBalances(ctx, prefixes, p);
}
