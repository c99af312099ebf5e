#include "reports/FetchCodes.h"

namespace {

FetchPlan Figure(int year, int month, BalanceFigure figure, bool context = false) {
  FetchPlan p;
  p.kind = FetchPlan::Kind::Balances;
  p.year = year;
  p.month = month;
  p.figure = figure;
  p.context = context;
  return p;
}

FetchPlan Sums(int year, int from, int to, bool debit) {
  FetchPlan p;
  p.kind = FetchPlan::Kind::VoucherSums;
  p.year = year;
  p.from = from;
  p.to = to;
  p.debit = debit;
  return p;
}

FetchPlan Zero() { return {}; }

// The opening of month k of the year: the year opening in January, else the
// balance at the end of the month before.
FetchPlan OpeningOfMonth(int year, int k) {
  return k == 1 ? Figure(year, 1, BalanceFigure::Opening) : Figure(year, k - 1, BalanceFigure::Balance);
}

// The opening of the quarter that begins in month q of year y, in the set's
// start year counted from its opening row: nothing before the start month,
// the opening row's month opening in the start month.
FetchPlan QuarterOpening(const FormulaSettings& s, int year, int q) {
  if (year == s.beginYear) {
    if (q < s.beginMonth) return Zero();
    if (q == s.beginMonth) return Figure(year, q, BalanceFigure::StartOpening);
    return Figure(year, q - 1, BalanceFigure::Balance);
  }
  return OpeningOfMonth(year, q);
}

}  // namespace

int FormulaInteger(const QString& argument) {
  bool ok = false;
  const int v = argument.trimmed().toInt(&ok);
  return ok ? v : 0;
}

int QuarterFirstMonth(int month) { return month < 1 ? 1 : ((month - 1) / 3) * 3 + 1; }

FetchPlan PlanFetch(const FormulaSettings& s, int code, int k, FetchTarget target) {
  const int Y = s.year, M = s.month, m1 = s.rangeFrom, m2 = s.rangeTo;
  const int q = QuarterFirstMonth(M);
  static const BalanceFigure kMonthFigures[] = {BalanceFigure::MonthDebit, BalanceFigure::MonthCredit,
                                                BalanceFigure::CumDebit, BalanceFigure::CumCredit,
                                                BalanceFigure::Balance};
  switch (code) {
    case 1:
      return Figure(Y, M, BalanceFigure::Opening, true);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      const BalanceFigure f = kMonthFigures[code - 2];
      if (k == 0) return Figure(Y, M, f, true);
      int year = Y, month = k > 0 ? k : M + k;
      if (month < 1) {
        month += 12;
        --year;
      }
      return Figure(year, month, f);
    }
    case 7:
      return Figure(Y - 1, M, BalanceFigure::Opening);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return Figure(Y - 1, M, kMonthFigures[code - 8]);
    case 13:
      if (Y == s.beginYear && M == s.beginMonth) return Figure(Y, M, BalanceFigure::StartOpening);
      return OpeningOfMonth(Y, M);
    case 14:
    case 15: {
      const BalanceFigure f = code == 14 ? BalanceFigure::MonthDebit : BalanceFigure::MonthCredit;
      return M == 1 ? Figure(Y - 1, 12, f) : Figure(Y, M - 1, f);
    }
    case 16:
      return Figure(Y - 1, 12, BalanceFigure::CumDebit);
    case 17:
      return Figure(Y - 1, 12, BalanceFigure::CumCredit);
    case 31:
      if (target == FetchTarget::AuxItems && Y < s.beginYear) return Zero();
      return QuarterOpening(s, Y, q);
    // The opening of the first month the books hold in a period that the
    // flows read from January (18, last year 19) or from the quarter's first
    // month (36): in the start year the start month's opening, since the
    // months before it have no vouchers.
    case 18:
      if (target == FetchTarget::AuxItems) throw FormulaCallError();
      if (Y == s.beginYear) return Figure(Y, s.beginMonth, BalanceFigure::StartOpening);
      return Figure(Y, M, BalanceFigure::Opening, true);
    case 19:
      if (target == FetchTarget::AuxItems) throw FormulaCallError();
      if (Y - 1 < s.beginYear) return Zero();
      if (Y - 1 == s.beginYear) return Figure(Y - 1, s.beginMonth, BalanceFigure::StartOpening);
      return Figure(Y - 1, M, BalanceFigure::Opening);
    case 36:
      if (target == FetchTarget::AuxItems) throw FormulaCallError();
      if (Y == s.beginYear && q < s.beginMonth) return Figure(Y, s.beginMonth, BalanceFigure::StartOpening);
      return QuarterOpening(s, Y, q);
    case 32:
    case 33:
      return Sums(Y, q, M, code == 32);
    case 34:
    case 35:
      return Sums(Y, m1, m2, code == 34);
    case 38:
    case 39:
      return Sums(Y - 1, m1, m2, code == 38);
    case 41:
    case 51:
      return OpeningOfMonth(Y, code == 41 ? m1 : m2);
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
      return Figure(Y, m1, kMonthFigures[code - 42]);
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
      return Figure(Y, m2, kMonthFigures[code - 52]);
    case 61:
      // Last year's opening of the quarter, counted as code 31 counts it.
      if (target == FetchTarget::AuxItems) throw FormulaCallError();
      if (Y - 1 < s.beginYear) return Zero();
      return QuarterOpening(s, Y - 1, q);
    case 62:
    case 63:
      return Sums(Y - 1, q, M, code == 62);
    default:
      throw FormulaCallError();
  }
}

bool SplitSignedCode(int code, int& base, int& sign) {
  sign = code / 100;
  base = code % 100;
  return sign >= 1 && sign <= 3 && (base == 1 || base == 6 || base == 7 || base == 12 || base == 13);
}

double SignFiltered(double value, int sign) {
  switch (sign) {
    case 1:
      return value > 0 ? value : 0;
    case 2:
      return value < 0 ? value : 0;
    default:
      return value < 0 ? -value : 0;
  }
}

bool SequenceFetchCode(int code) {
  int base = 0, sign = 0;
  if (code >= 100) return SplitSignedCode(code, base, sign);
  return (code >= 1 && code <= 17) || (code >= 32 && code <= 35) || code == 38 || code == 39 ||
         (code >= 41 && code <= 46) || (code >= 51 && code <= 56) || code == 62 || code == 63;
}
