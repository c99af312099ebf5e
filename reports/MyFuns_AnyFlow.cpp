#include "reports/MyFuns_AnyFlow.h"

#include <map>

#include "foundation/MyStrUtils.h"
#include "reports/MyFuns_CashFlow.h"

namespace {

// The account without its trailing "*", folded; empty when it matches
// nothing.
QString FlowAccount(const QString& argument) {
  QString a = argument;
  if (a.endsWith(QLatin1Char('*'))) a.chop(1);
  if (!IsAccountCode(a)) throw FormulaCallError();
  return a.toCaseFolded();
}

bool Matches(const QString& account, const QString& key) {
  return !key.isEmpty() && (key.startsWith(account) || account.startsWith(key));
}

bool MatchesAny(const QStringList& prefixes, const QString& key) {
  for (const QString& p : prefixes)
    if (key.startsWith(p)) return true;
  return false;
}

// Calls f(key, row) for each row of the table whose code begins with one of
// the prefixes, each row once.
template <class Row, class F>
void ForEachMatchingKey(const CodeTable<Row>& t, const QStringList& prefixes, F f) {
  for (const QString& p : prefixes) {
    auto it = std::lower_bound(t.keys.begin(), t.keys.end(), p);
    for (; it != t.keys.end() && it->startsWith(p); ++it) f(*it, t.rows[size_t(it - t.keys.begin())]);
  }
}

// The months of the start year before the start month that the openings
// hold as cumulative amounts, counted as movements of the account: per leaf
// account, what lies on its normal side is the movement and what lies on the
// other side its carry-forward (the lump cannot be split further). The
// cumulative amounts are the start month's January-to-month figures less the
// vouchers of the year up to that month. Credits less debits.
long double OpeningsMovement(FormulaContext& ctx, int startYear, int startMonth, const QStringList& account) {
  const CodeTable<AccountBalance>& balances = ctx.accountBalances(startYear, startMonth);
  const CodeTable<AccountMonthSum>& sums = ctx.accountMonthSums();
  const CodeTable<ChartAccount>& chart = ctx.chart();
  if (!balances.ok || !sums.ok || !chart.ok) throw FormulaCallError();
  std::map<QString, std::pair<long double, long double>> cumulative;  // debits, credits
  ForEachMatchingKey(balances, account, [&](const QString& key, const AccountBalance& r) {
    cumulative[key].first += r.jfLJ;
    cumulative[key].second += r.dfLJ;
  });
  ForEachMatchingKey(sums, account, [&](const QString& key, const AccountMonthSum& r) {
    if (r.year != startYear || r.month > startMonth) return;
    const auto it = cumulative.find(key);
    if (it == cumulative.end()) return;
    it->second.first -= r.jfjeHJ;
    it->second.second -= r.dfjeHJ;
  });
  long double net = 0;
  for (const auto& [key, amounts] : cumulative) {
    // A code the chart does not hold counts as credit-normal, as the
    // balances count it.
    const auto at = std::lower_bound(chart.keys.begin(), chart.keys.end(), key);
    const bool debitNormal =
        at != chart.keys.end() && *at == key && chart.rows[size_t(at - chart.keys.begin())].fx == 0;
    net += debitNormal ? -amounts.first : amounts.second;
  }
  return net;
}

}  // namespace

double ComputeProfitLossNet(const VoucherTable& t, int from, int to, const QStringList& profits,
                            const QStringList& account) {
  long double result = 0;
  ForEachVoucher(t, from, to, [&](const FlowVoucher& v) {
    long double net = 0;
    bool carried = false;
    for (size_t i = v.begin; i < v.end; ++i) {
      const FlowRow& r = t.rows[i];
      if (MatchesAny(profits, r.key)) carried = true;
      if (MatchesAny(account, r.key)) net += static_cast<long double>(r.credit) - r.debit;
    }
    if (!carried) result += net;
  });
  return double(result);
}

double ProfitLossNet(FormulaContext& ctx, int periodCode, const QString& profits, const QString& account) {
  const QStringList p = AccountPrefixes(profits, true);
  const QStringList a = AccountPrefixes(account, true);
  if (periodCode == 16) throw FormulaCallError();
  const FlowPeriod period = PlanFlowPeriod(ctx.settings(), periodCode);
  if (p.isEmpty()) throw FormulaCallError();
  if (period.zero || a.isEmpty()) return 0;
  const VoucherTable& t = ctx.ledgerVouchers(period.lastYear);
  if (!t.ok) throw FormulaCallError();
  long double net = ComputeProfitLossNet(t, period.from, period.to, p, a);
  // Openings of a set started after January: only a period that holds
  // every month before the start month takes them; a period that holds
  // some of them (a quarter begun in between) cannot.
  const FormulaSettings& s = ctx.settings();
  const int year = period.lastYear ? s.year - 1 : s.year;
  if (year == s.beginYear && s.beginMonth > 1 && period.from <= 1 && period.to >= s.beginMonth - 1)
    net += OpeningsMovement(ctx, s.beginYear, s.beginMonth, a);
  return RoundToDecimals(double(net), 2);
}

double ComputeAccountFlow(const VoucherTable& t, int from, int to, const QString& credited,
                          const QString& debited) {
  long double result = 0;
  ForEachVoucher(t, from, to, [&](const FlowVoucher& v) {
    long double D = 0, AC = 0, BD = 0;
    bool a = false, b = false;
    for (size_t i = v.begin; i < v.end; ++i) {
      const FlowRow& r = t.rows[i];
      D += r.debit;
      if (Matches(credited, r.key)) {
        a = true;
        AC += r.credit;
      }
      if (Matches(debited, r.key)) {
        b = true;
        BD += r.debit;
      }
    }
    if (a && b && D != 0) result += AC * BD / D;
  });
  return double(result);
}

double AccountFlow(FormulaContext& ctx, int periodCode, const QString& credited, const QString& debited) {
  const QString a = FlowAccount(credited);
  const QString b = FlowAccount(debited);
  const FlowPeriod p = PlanFlowPeriod(ctx.settings(), periodCode);
  if (periodCode == 16) throw FormulaCallError();
  if (p.zero || a.isEmpty() || b.isEmpty()) return 0;
  return RoundToDecimals(ComputeAccountFlow(ctx.flowVouchers(p.lastYear), p.from, p.to, a, b), 2);
}
