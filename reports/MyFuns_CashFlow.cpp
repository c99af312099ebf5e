#include "reports/MyFuns_CashFlow.h"

#include <algorithm>
#include <limits>

#include "foundation/MyStrUtils.h"
#include "reports/FetchCodes.h"

namespace {

constexpr int kMaxCounterAccounts = 100;
constexpr int kFirst = std::numeric_limits<int>::min();
constexpr int kLast = std::numeric_limits<int>::max();

bool MatchesCounter(const QStringList& counter, const QString& key) {
  for (const QString& c : counter)
    if (key.startsWith(c)) return true;
  return false;
}

double CashFlow(FormulaContext& ctx, bool inflow, int periodCode, const QStringList& arguments) {
  const QStringList counter = CounterAccounts(arguments);
  const FlowPeriod p = PlanFlowPeriod(ctx.settings(), periodCode);
  if (p.zero || ctx.moneyAccounts().isEmpty()) return 0;
  const VoucherTable& t = ctx.flowVouchers(p.lastYear);
  return RoundToDecimals(ComputeCashFlow(inflow, t, p.from, p.to, counter), 2);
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
  long double result = 0;
  ForEachVoucher(t, from, to, [&](const FlowVoucher& v) {
    if (!v.money) return;
    long double D = 0, C = 0, MD = 0, MC = 0, KD = 0, KC = 0;
    bool counterRow = false;
    for (size_t i = v.begin; i < v.end; ++i) {
      const FlowRow& r = t.rows[i];
      // A negative amount belongs on the other side; each row keeps its
      // debit less its credit, so a balanced voucher stays balanced.
      const double d = std::max(r.debit, 0.0) + std::max(-r.credit, 0.0);
      const double c = std::max(r.credit, 0.0) + std::max(-r.debit, 0.0);
      D += d;
      C += c;
      if (r.money) {
        MD += d;
        MC += c;
      }
      if (MatchesCounter(counter, r.key)) {
        counterRow = true;
        KD += d;
        KC += c;
      }
    }
    if (!counterRow) return;
    if (inflow && C != 0) result += MD * KC / C;
    if (!inflow && D != 0) result += MC * KD / D;
  });
  return double(result);
}

double CashInflow(FormulaContext& ctx, int periodCode, const QStringList& arguments) {
  return CashFlow(ctx, true, periodCode, arguments);
}

double CashOutflow(FormulaContext& ctx, int periodCode, const QStringList& arguments) {
  return CashFlow(ctx, false, periodCode, arguments);
}
