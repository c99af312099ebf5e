#include "reports/MyFuns_CashFlow.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/MyStrUtils.h"
#include "reports/FetchCodes.h"

namespace {

constexpr int kMaxCounterAccounts = 100;
constexpr int kFirst = std::numeric_limits<int>::min();
constexpr int kLast = std::numeric_limits<int>::max();

__extension__ using Wide = __int128;

// An amount in whole cents; false for one that is no finite figure below
// 2^63 cents, which no voucher can share out.
bool Cents(double amount, qint64* cents) {
  const double c = std::round(amount * 100);
  if (!(std::fabs(c) < 0x1p63)) return false;
  *cents = qint64(c);
  return true;
}

// A voucher's debits and credits each stay within 64 bits, so that its
// shares do and the products of two of its sums stay within Wide.
constexpr Wide kMostVoucherCents = std::numeric_limits<qint64>::max();

// a / b rounded half up; a ≥ 0, b > 0.
qint64 DividedRounded(Wide a, qint64 b) { return qint64((2 * a + b) / (2 * Wide(b))); }

// Shares amount out over the weights (all ≥ 0) in whole cents: each gets the
// whole part of its proportion, and the cents left go one each to the
// largest remainders, the first row on a tie, so the shares add up to amount.
void Apportion(qint64 amount, const std::vector<qint64>& weight, std::vector<qint64>& share) {
  Wide total = 0;
  for (qint64 w : weight) total += w;
  if (total == 0 || amount == 0) return;
  std::vector<std::pair<Wide, size_t>> remainders;
  qint64 left = amount;
  for (size_t i = 0; i < weight.size(); ++i) {
    if (weight[i] == 0) continue;
    const Wide exact = Wide(amount) * weight[i];
    share[i] = qint64(exact / total);
    left -= share[i];
    remainders.push_back({exact % total, i});
  }
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t k = 0; k < remainders.size() && left > 0; ++k, --left) ++share[remainders[k].second];
}

double CashFlow(FormulaContext& ctx, bool inflow, int periodCode, const QStringList& arguments) {
  const QStringList counter = CounterAccounts(arguments);
  const FlowPeriod p = PlanFlowPeriod(ctx.settings(), periodCode);
  if (p.zero) return 0;
  // Read first: vouchers or money accounts that could not be read fail the call.
  const VoucherTable& t = ctx.flowVouchers(p.lastYear);
  if (ctx.moneyAccounts().isEmpty()) return 0;
  return ComputeCashFlow(inflow, t, p.from, p.to, counter);
}

}  // namespace

FlowPeriod PlanFlowPeriod(const FormulaSettings& s, int code) {
  const int M = s.month;
  FlowPeriod p;
  p.lastYear = code > 20;
  switch (code) {
    case 11:
    case 21:
      p.from = p.to = M;
      break;
    case 12:
    case 22:
      p.zero = s.rangeFrom == 0 && s.rangeTo == 0;
      p.from = s.rangeFrom;
      p.to = s.rangeTo;
      break;
    case 13:
    case 23:
      p.from = kFirst;
      p.to = M;
      break;
    case 14:
    case 24:
      p.from = QuarterFirstMonth(M);
      p.to = M;
      break;
    case 16:
      p.lastYear = M == 1;
      p.from = p.to = M == 1 ? 12 : M - 1;
      break;
    case 25:
      p.from = kFirst;
      p.to = kLast;
      break;
    default:
      throw FormulaCallError();
  }
  return p;
}

QStringList CounterAccounts(const QStringList& arguments) {
  QStringList counter;
  for (QString a : arguments) {
    if (a.isEmpty()) continue;
    if (counter.size() == kMaxCounterAccounts) throw FormulaCallError();
    if (a.endsWith(QLatin1Char('*'))) a.chop(1);
    if (!IsAccountCode(a)) throw FormulaCallError();
    counter << a.toCaseFolded();
  }
  if (counter.isEmpty()) counter << QString();
  return counter;
}

double ComputeCashFlow(bool inflow, const VoucherTable& t, int from, int to, const QStringList& counter) {
  Wide cents = 0;
  for (size_t account : AccountsBeginningWith(t, counter)) {
    const std::vector<AccountMonthFlow>& months = t.accountMonths[account];
    auto it = std::lower_bound(months.begin(), months.end(), from,
                               [](const AccountMonthFlow& m, int month) { return m.month < month; });
    for (; it != months.end() && it->month <= to; ++it) cents += inflow ? it->inflowCents : it->outflowCents;
  }
  return double(cents) / 100;
}

std::vector<size_t> AccountsBeginningWith(const VoucherTable& t, const QStringList& prefixes) {
  std::vector<size_t> found;
  for (const QString& p : prefixes) {
    auto it = std::lower_bound(t.accounts.begin(), t.accounts.end(), p);
    for (; it != t.accounts.end() && it->startsWith(p); ++it)
      found.push_back(size_t(it - t.accounts.begin()));
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::pair<const size_t*, const size_t*> AccountRowsIn(const VoucherTable& t, size_t account, int from,
                                                      int to) {
  const std::vector<size_t>& rows = t.accountRows[account];
  auto monthOf = [&t](size_t row) { return t.vouchers[t.rows[row].voucher].month; };
  const auto first = std::lower_bound(rows.begin(), rows.end(), from,
                                      [&](size_t row, int month) { return monthOf(row) < month; });
  const auto last =
      std::upper_bound(first, rows.end(), to, [&](int month, size_t row) { return month < monthOf(row); });
  return {rows.data() + (first - rows.begin()), rows.data() + (last - rows.begin())};
}

void GroupVoucherAccounts(VoucherTable& t) {
  t.accountRows.assign(t.accounts.size(), {});
  t.accountMonths.assign(t.accounts.size(), {});
  for (size_t v = 0; v < t.vouchers.size(); ++v) {
    FlowVoucher& voucher = t.vouchers[v];
    voucher.debits = 0;
    for (size_t i = voucher.begin; i < voucher.end; ++i) {
      FlowRow& r = t.rows[i];
      r.voucher = v;
      voucher.debits += r.debit;
      t.accountRows[r.account].push_back(i);
      // Vouchers follow their month, so an account's months come in order.
      std::vector<AccountMonthFlow>& months = t.accountMonths[r.account];
      if (months.empty() || months.back().month != voucher.month)
        months.push_back({voucher.month, 0, 0, 0, 0});
      AccountMonthFlow& m = months.back();
      m.inflowCents += r.inflowCents;
      m.outflowCents += r.outflowCents;
      m.debit += r.debit;
      m.credit += r.credit;
    }
  }
}

void ShareMoneyMovements(VoucherTable& t) {
  std::vector<qint64> d, c, w, share;
  for (const FlowVoucher& v : t.vouchers) {
    if (!v.money) continue;
    const size_t n = v.end - v.begin;
    d.assign(n, 0);
    c.assign(n, 0);
    Wide D = 0, C = 0, MD = 0, MC = 0;
    for (size_t i = 0; i < n; ++i) {
      const FlowRow& r = t.rows[v.begin + i];
      // A negative amount belongs on the other side; each row keeps its
      // debit less its credit, so a balanced voucher stays balanced.
      if (!Cents(std::max(r.debit, 0.0) + std::max(-r.credit, 0.0), &d[i]) ||
          !Cents(std::max(r.credit, 0.0) + std::max(-r.debit, 0.0), &c[i])) {
        t.ok = false;
        return;
      }
      D += d[i];
      C += c[i];
      if (r.money) {
        MD += d[i];
        MC += c[i];
      }
    }
    // Beyond it no share is worked out: the year's flows fail, none is wrong.
    if (D > kMostVoucherCents || C > kMostVoucherCents) {
      t.ok = false;
      return;
    }
    // The money debits go to the credits in proportion, the money credits to
    // the debits. What the money rows draw of each other is worked out once
    // for both sides, so that it cancels between an inflow and an outflow.
    auto shareOut = [&](qint64 amount, qint64 total, qint64 moneyTotal, const std::vector<qint64>& weight,
                        qint64 FlowRow::*field) {
      if (amount == 0 || total == 0) return;
      const qint64 toMoney = DividedRounded(Wide(amount) * moneyTotal, total);
      for (bool money : {true, false}) {
        share.assign(n, 0);
        w.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
          if (t.rows[v.begin + i].money == money) w[i] = weight[i];
        Apportion(money ? toMoney : amount - toMoney, w, share);
        for (size_t i = 0; i < n; ++i)
          if (t.rows[v.begin + i].money == money) t.rows[v.begin + i].*field = share[i];
      }
    };
    shareOut(qint64(MD), qint64(C), qint64(MC), c, &FlowRow::inflowCents);
    shareOut(qint64(MC), qint64(D), qint64(MD), d, &FlowRow::outflowCents);
  }
}

double CashInflow(FormulaContext& ctx, int periodCode, const QStringList& arguments) {
  return CashFlow(ctx, true, periodCode, arguments);
}

double CashOutflow(FormulaContext& ctx, int periodCode, const QStringList& arguments) {
  return CashFlow(ctx, false, periodCode, arguments);
}
