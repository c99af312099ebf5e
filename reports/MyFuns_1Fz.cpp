#include "reports/MyFuns_1Fz.h"

#include "foundation/MyStrUtils.h"

namespace {

struct ItemColumns {
  double ItemBalance::*amount;
  double ItemBalance::*quantity;
};

ItemColumns ColumnsOf(BalanceFigure figure) {
  switch (figure) {
    case BalanceFigure::Opening:
      return {&ItemBalance::ncJE, &ItemBalance::ncSL};
    case BalanceFigure::MonthDebit:
      return {&ItemBalance::jfjeYJ, &ItemBalance::jfslYJ};
    case BalanceFigure::MonthCredit:
      return {&ItemBalance::dfjeYJ, &ItemBalance::dfslYJ};
    case BalanceFigure::CumDebit:
      return {&ItemBalance::jfjeLJ, &ItemBalance::jfslLJ};
    case BalanceFigure::CumCredit:
      return {&ItemBalance::dfjeLJ, &ItemBalance::dfslLJ};
    case BalanceFigure::Balance:
      return {&ItemBalance::jeYE, &ItemBalance::slYE};
    case BalanceFigure::StartOpening:
      break;
  }
  return {&ItemBalance::JE, &ItemBalance::SL};
}

struct Totals {
  long double amount = 0;
  long double quantity = 0;
};

Totals Read(FormulaContext& ctx, const QStringList& prefixes, const FetchPlan& p, const ItemMatch& matches) {
  Totals t;
  if (p.kind == FetchPlan::Kind::Balances) {
    const CodeTable<ItemBalance>& rows = ctx.itemBalances(p.year, p.month);
    const ItemColumns c = ColumnsOf(p.figure);
    ForEachMatchingRow(rows, prefixes, [&](const ItemBalance& r) {
      if (!matches(r.fzdm1, r.fzkmmc)) return;
      t.amount += r.*c.amount;
      t.quantity += r.*c.quantity;
    });
  } else if (p.kind == FetchPlan::Kind::VoucherSums) {
    ForEachMatchingRow(ctx.itemMonthSums(), prefixes, [&](const ItemMonthSum& r) {
      if (r.year != p.year || r.month < p.from || r.month > p.to || !matches(r.fzdm1, r.fzkmmc)) return;
      t.amount += p.debit ? r.jfjeHJ : r.dfjeHJ;
      t.quantity += p.debit ? r.jfslHJ : r.dfslHJ;
    });
  }
  return t;
}

}  // namespace

double AuxItemAmount(FormulaContext& ctx, const QString& account, const QString& itemName,
                     const QString& fetchCode, const QString& month, const QString& prefixFlag,
                     AuxKind kind) {
  const QStringList prefixes = AccountPrefixes(account, false);
  const bool byPrefix = !prefixFlag.isEmpty();
  return AuxAmount(
      ctx, prefixes, FormulaInteger(fetchCode), FormulaInteger(month), kind,
      [&](qint64, const QString& name) { return byPrefix ? name.startsWith(itemName) : name == itemName; });
}

double AuxAmount(FormulaContext& ctx, const QStringList& prefixes, int code, int k, AuxKind kind,
                 const ItemMatch& matches) {
  int base = code, sign = 0;
  if (code >= 100 && !SplitSignedCode(code, base, sign)) throw FormulaCallError();
  PlanFetch(ctx.settings(), base, 0, FetchTarget::AuxItems);  // refuses an unknown code
  if (k > 12 || k > ctx.settings().month) return 0;
  if (k < -11) k = -11;
  if (sign) k = 0;  // codes from 100 read their own period
  if (prefixes.isEmpty()) return 0;

  const Totals t = Read(ctx, prefixes, PlanFetch(ctx.settings(), base, k, FetchTarget::AuxItems), matches);
  double value = 0;
  switch (kind) {
    case AuxKind::Amount:
      value = RoundToDecimals(double(t.amount), 2);
      break;
    case AuxKind::Quantity:
      value = RoundToDecimals(double(t.quantity), 4);
      break;
    case AuxKind::Price: {
      const double quantity = RoundToDecimals(double(t.quantity), 4);
      value = quantity == 0 ? 0 : RoundToDecimals(RoundToDecimals(double(t.amount), 2) / quantity, 4);
      break;
    }
  }
  return sign ? SignFiltered(value, sign) : value;
}
