#include "reports/MyFuns_AnyFlow.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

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

bool MatchesAny(const QStringList& prefixes, const QString& key) {
  for (const QString& p : prefixes)
    if (key.startsWith(p)) return true;
  return false;
}

// The places of the accounts that match the account: a code that begins
// with it or that it begins with (never an empty one), ascending.
std::vector<size_t> MatchingAccounts(const VoucherTable& t, const QString& account) {
  std::vector<size_t> found = AccountsBeginningWith(t, QStringList{account});
  for (qsizetype n = 1; n < account.size(); ++n) {
    const QString shorter = account.left(n);
    const auto it = std::lower_bound(t.accounts.begin(), t.accounts.end(), shorter);
    if (it != t.accounts.end() && *it == shorter) found.push_back(size_t(it - t.accounts.begin()));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Per voucher of the months from..to, the sum of one side of the accounts'
// rows, vouchers ascending; each voucher's rows are added in their order,
// since the accounts come in the order of the codes the rows are sorted by.
std::vector<std::pair<size_t, long double>> VoucherSums(const VoucherTable& t,
                                                        const std::vector<size_t>& accounts, int from, int to,
                                                        double FlowRow::*side) {
  std::vector<std::pair<size_t, double>> amounts;
  for (size_t account : accounts) {
    const auto [first, last] = AccountRowsIn(t, account, from, to);
    for (const size_t* r = first; r != last; ++r) amounts.emplace_back(t.rows[*r].voucher, t.rows[*r].*side);
  }
  std::stable_sort(amounts.begin(), amounts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<size_t, long double>> sums;
  for (const auto& [voucher, amount] : amounts) {
    if (sums.empty() || sums.back().first != voucher) sums.push_back({voucher, 0});
    sums.back().second += amount;
  }
  return sums;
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

double ComputeProfitLossNet(const CodeTable<AccountMonthSum>& sums, int year, const VoucherTable& carried,
                            int from, int to, const QStringList& profits, const QStringList& account) {
  long double result = 0;
  ForEachMatchingRow(sums, account, [&](const AccountMonthSum& r) {
    if (r.year == year && r.month >= from && r.month <= to)
      result += static_cast<long double>(r.dfjeHJ) - r.jfjeHJ;
  });
  // The vouchers with a line on a profit account are few (the carry-forward
  // ones): their lines of the account come back out.
  for (const FlowVoucher& v : carried.vouchers) {
    if (v.month < from || v.month > to) continue;
    long double net = 0;
    bool isCarried = false;
    for (size_t i = v.begin; i < v.end; ++i) {
      const FlowRow& r = carried.rows[i];
      if (MatchesAny(profits, r.key)) isCarried = true;
      if (MatchesAny(account, r.key)) net += static_cast<long double>(r.credit) - r.debit;
    }
    if (isCarried) result -= net;
  }
  return double(result);
}

double ProfitLossNet(FormulaContext& ctx, int periodCode, const QString& profits, const QString& account) {
  const QStringList p = AccountPrefixes(profits, true);
  const QStringList a = AccountPrefixes(account, true);
  if (periodCode == 16) throw FormulaCallError();
  const FlowPeriod period = PlanFlowPeriod(ctx.settings(), periodCode);
  if (p.isEmpty()) throw FormulaCallError();
  if (period.zero || a.isEmpty()) return 0;
  const FormulaSettings& s = ctx.settings();
  const int year = period.lastYear ? s.year - 1 : s.year;
  // This year's vouchers end with the context month.
  const int to = period.lastYear ? period.to : std::min(period.to, s.month);
  const CodeTable<AccountMonthSum>& sums = ctx.flowMonthSums();
  const VoucherTable& carried = ctx.profitVouchers(period.lastYear, p);
  long double net = ComputeProfitLossNet(sums, year, carried, period.from, to, p, a);
  // Openings of a set started after January: only a period that holds
  // every month before the start month takes them; a period that holds
  // some of them (a quarter begun in between) cannot.
  if (year == s.beginYear && s.beginMonth > 1 && period.from <= 1 && period.to >= s.beginMonth - 1)
    net += OpeningsMovement(ctx, s.beginYear, s.beginMonth, a);
  return RoundToDecimals(double(net), 2);
}

double ComputeAccountFlow(const VoucherTable& t, int from, int to, const QString& credited,
                          const QString& debited) {
  const auto credits = VoucherSums(t, MatchingAccounts(t, credited), from, to, &FlowRow::credit);
  const auto debits = VoucherSums(t, MatchingAccounts(t, debited), from, to, &FlowRow::debit);
  // Vouchers with rows of both accounts, in voucher order.
  long double result = 0;
  auto c = credits.begin();
  auto d = debits.begin();
  while (c != credits.end() && d != debits.end()) {
    if (c->first < d->first) {
      ++c;
    } else if (d->first < c->first) {
      ++d;
    } else {
      const long double D = t.vouchers[c->first].debits;
      if (D != 0) result += c->second * d->second / D;
      ++c;
      ++d;
    }
  }
  return double(result);
}

double AccountFlow(FormulaContext& ctx, int periodCode, const QString& credited, const QString& debited) {
  const QString a = FlowAccount(credited);
  const QString b = FlowAccount(debited);
  const FlowPeriod p = PlanFlowPeriod(ctx.settings(), periodCode);
  if (periodCode == 16) throw FormulaCallError();
  if (p.zero || a.isEmpty() || b.isEmpty()) return 0;
  return RoundToDecimals(ComputeAccountFlow(ctx.accountFlowVouchers(p.lastYear), p.from, p.to, a, b), 2);
}
