// The tax class of the automatic vouchers: fetch modes, conditions,
// calculation modes and rounding of its entries.

#include <cmath>
#include <exception>
#include <stdexcept>

#include "foundation/MyStrUtils.h"
#include "foundation/MyUtils.h"
#include "periodend/AutoVoucherGen.h"
#include "reports/MyFuns_Cw.h"

double FetchModeAmount(FormulaContext& formulas, const QString& codeList, int fetchMode) {
  static const struct {
    int c1, c2;
  } kCodes[] = {{6, 0},  {13, 0}, {2, 0},   {3, 0},   {2, 3},  {3, 2},   {31, 0},
                {32, 0}, {33, 0}, {32, 33}, {33, 32}, {1, 0},  {4, 0},   {5, 0},
                {4, 5},  {5, 4},  {0, 0},   {14, 0},  {15, 0}, {14, 15}, {15, 14}};
  if (fetchMode < 0 || fetchMode > 20 || kCodes[fetchMode].c1 == 0) return 0;
  const QString c1 = QString::number(kCodes[fetchMode].c1);
  const QString c2 = kCodes[fetchMode].c2 ? QString::number(kCodes[fetchMode].c2) : QString();
  double sum = 0;
  for (const QString& code : AutoVoucherCodeList(codeList)) {
    double v = CwAmount(formulas, code, c1, QStringLiteral("0"));
    if (!c2.isEmpty()) v -= CwAmount(formulas, code, c2, QStringLiteral("0"));
    sum += v;
  }
  return sum;
}

double ApplyCalcMode(int mode, double x, const double p[5], const double r[5]) {
  const double p1 = p[0], p2 = p[1], p3 = p[2];
  const double r1 = r[0] / 100, r2 = r[1] / 100, r3 = r[2] / 100, r4 = r[3] / 100;
  switch (mode) {
    case 0:
      return x * r1;
    case 1:
    case 2:
      return (x - p1) * r1;
    case 3:
      return x * p1 / 100 * r1;
    case 4:
    case 5:
      return (x - p1) * p2 / 100 * r1;
    case 6:
    case 7:
      return (x * p1 / 100 - p2) * r1;
    case 11:
      return x <= p1 ? x * r1 : p1 * r1 + (x - p1) * r2;
    case 12:
    case 13:
      if (x <= p1) return x * r1;
      if (x <= p2) return p1 * r1 + (x - p1) * r2;
      if (mode == 12 || x <= p3) return p1 * r1 + (p2 - p1) * r2 + (x - p2) * r3;
      return p1 * r1 + (p2 - p1) * r2 + (p3 - p2) * r3 + (x - p3) * r4;
    default:
      return 0;
  }
}

bool TaxConditionHolds(int mode, double a, double m, double n) {
  switch (mode) {
    case 0:
      return a <= 0;
    case 1:
      return a > 0;
    case 2:
      return a <= m;
    case 3:
      return a > m;
    case 4:
      return a > 0 && a <= m;
    case 5:
      return a > m && a <= n;
    default:
      return false;
  }
}

double RoundTaxAmount(double r, int roundTo) {
  if (roundTo == 0) return std::trunc(r);
  if (roundTo > 0) return RoundToDecimals(r, roundTo);
  if (roundTo == -1) return RoundToDecimals(r / 10, 1) * 10;
  if (roundTo == -2) return RoundToDecimals(r / 100, 1) * 100;
  if (roundTo == -3) return RoundToDecimals(r / 1000, 1) * 1000;
  return r;
}

void GenTaxVoucher(AutoVoucherRun& run, const AutoVoucherHead& head,
                   const QList<AutoVoucherTaxEntry>& entries) {
  const PeriodEndContext& pe = run.pe;
  QList<AutoVoucherLine> lines;
  try {
    if (!pe.formulas) throw std::runtime_error("no formula context");
    FormulaContext& f = *pe.formulas;
    for (const AutoVoucherTaxEntry& e : entries) {
      if (e.condi_if != 0) {
        const double a = FetchModeAmount(f, e.condi_kjdmStr, e.condi_fetchMode);
        if (!TaxConditionHolds(e.condi_calcMode, a, e.condi_p1, e.condi_p2)) continue;
      }
      double x = FetchModeAmount(f, e.num_kjdmStr, e.num_fetchMode);
      if (x < 0) {
        if (e.num_neg_is_0 == 2)
          x = -x;
        else if (e.num_neg_is_0 != 1)
          x = 0;
      }
      double r = ApplyCalcMode(e.num_calcMode, x, e.num_p, e.num_r);
      if (r == 0) continue;
      r = RoundTaxAmount(r, e.num_roundTo);
      if (RoundToDecimals(r, 2) == 0) continue;
      if (e.jf_Kjdm.trimmed().isEmpty() || e.df_Kjdm.trimmed().isEmpty()) continue;
      AutoVoucherLine d;
      d.xh = e.xh;
      d.zy = e.zy1;
      d.kjdm = e.jf_Kjdm.trimmed();
      d.kjsx = e.jf_Kjsx;
      d.fzdm1 = e.jf_Fzdm1;
      d.jfje = r;
      AutoVoucherLine c;
      c.xh = e.xh;
      c.zy = e.zy1;
      c.kjdm = e.df_Kjdm.trimmed();
      c.kjsx = e.df_Kjsx;
      c.fzdm1 = e.df_Fzdm1;
      c.dfje = r;
      lines << d << c;
    }
  } catch (const std::exception&) {
    run.pe.NoteProblem();
    pe.Memo(QStringLiteral("　▲错误："));
    pe.Memo(QStringLiteral("　　[") + head.zy0 + QStringLiteral("] 生成后出错！"));
    pe.Memo(QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查。"));
    pe.Memo(QString());
    return;
  }
  run.Book(lines, head.fjs, head.zy0);
}
