#include "reports/MyFuns_AnyFlow.h"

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

}  // namespace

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
