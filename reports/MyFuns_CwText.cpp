#include "reports/MyFuns_CwText.h"

#include <QDate>
#include <map>

#include "reports/FetchCodes.h"

namespace {

bool IsOne(const QString& flag) { return flag.trimmed() == QLatin1String("1"); }

int DaysOf(int year, int month) {
  const QDate d(year, month, 1);
  if (!d.isValid()) throw FormulaCallError();
  return d.daysInMonth();
}

const ChartAccount* FindAccount(const CodeTable<ChartAccount>& chart, const QString& code) {
  const QString key = code.toCaseFolded();
  const auto it = std::lower_bound(chart.keys.begin(), chart.keys.end(), key);
  if (it == chart.keys.end() || *it != key) return nullptr;
  return &chart.rows[size_t(it - chart.keys.begin())];
}

}  // namespace

QString YearText(const FormulaSettings& s, const QString& flag) {
  return QString::number(s.year) + (IsOne(flag) ? QString() : QStringLiteral("年"));
}

QString MonthText(const FormulaSettings& s, const QString& flag) {
  return QString::number(s.month) + (IsOne(flag) ? QString() : QStringLiteral("月"));
}

QString DayText(const FormulaSettings& s, const QString& flag) {
  return QString::number(DaysOf(s.year, s.month)) + (IsOne(flag) ? QString() : QStringLiteral("日"));
}

QString YearMonthText(const FormulaSettings& s, const QString& offset, const QString& flag) {
  const QString f = flag.trimmed().isEmpty() ? QStringLiteral("0") : flag.trimmed();
  int moved = FormulaInteger(offset);
  if (moved < -11) moved = -11;
  if (moved > 0) moved = 0;
  const int m = s.month + moved;
  if (m <= 0) return QStringLiteral("%1年%2月.").arg(s.year - 1).arg(m + 12);
  if (f == QLatin1String("0")) return QStringLiteral("%1年%2月.").arg(s.year).arg(m);
  return QStringLiteral("%1月.").arg(m);
}

QString YearMonthDayText(const FormulaSettings& s) {
  return QStringLiteral("%1年%2月%3日.").arg(s.year).arg(s.month).arg(DaysOf(s.year, s.month));
}

QString MonthRangeText(const FormulaSettings& s) {
  return QStringLiteral("%1年%2月至%3月").arg(s.year).arg(s.rangeFrom).arg(s.rangeTo);
}

QString QuarterText(const FormulaSettings& s) {
  const QString quarter = s.month >= 1 && s.month <= 12 ? QString::number((s.month - 1) / 3 + 1) : QString();
  return QStringLiteral("%1年第%2季度").arg(s.year).arg(quarter);
}

QString PeriodDateFormula(const FormulaSettings& s, PeriodDay day, const QString& format) {
  bool ok = false;
  int f = format.trimmed().toInt(&ok);
  if (!ok) throw FormulaCallError();
  if (f < 0 || f > 4) f = 1;
  static const char* const kFormats[] = {"", "yyyy-mm-dd", "yyyy-m-d", "yyyy.mm.dd", "yyyy.m.d"};
  int month = 1, dayOfMonth = 1;
  switch (day) {
    case PeriodDay::MonthFirst:
      month = s.month;
      break;
    case PeriodDay::MonthLast:
      month = s.month;
      dayOfMonth = DaysOf(s.year, month);
      break;
    case PeriodDay::QuarterFirst:
      month = QuarterFirstMonth(s.month);
      break;
    case PeriodDay::QuarterLast:
      month = QuarterFirstMonth(s.month) + 2;
      dayOfMonth = DaysOf(s.year, month);
      break;
    case PeriodDay::YearFirst:
      break;
    case PeriodDay::YearLast:
      month = 12;
      dayOfMonth = 31;
      break;
  }
  return QStringLiteral("=TEXT(DATE(%1,%2,%3),\"%4\")")
      .arg(s.year)
      .arg(month)
      .arg(dayOfMonth)
      .arg(QString::fromLatin1(kFormats[f]));
}

QString AccountNamePath(FormulaContext& ctx, const QString& code, const QString& mode) {
  const QString c = code.trimmed();
  if (c.isEmpty()) return {};
  const CodeTable<ChartAccount>& chart = ctx.chart();
  const ChartAccount* account = FindAccount(chart, c);
  if (!account) return {};
  if (account->jc == 1 || mode.isEmpty() || mode == QLatin1String("0")) return account->mc;

  // The names of the levels above, from the nearest ancestor up to the
  // first level.
  std::map<int, QString> names;
  names[account->jc] = account->mc;
  for (qsizetype n = c.size() - 1; n >= 1; --n) {
    const ChartAccount* ancestor = FindAccount(chart, c.left(n));
    if (!ancestor) continue;
    names[ancestor->jc] = ancestor->mc;
    if (ancestor->jc == 1) break;
  }
  const auto name = [&names](int level) {
    const auto it = names.find(level);
    return it == names.end() ? QString() : it->second;
  };
  if (mode == QLatin1String("1")) return name(1);
  if (mode == QLatin1String("2")) return name(account->jc - 1);
  if (mode == QLatin1String("3")) {
    if (account->jc < 1 || account->jc > 64) return {};  // a level no chart has
    QStringList parts;
    for (int level = 1; level <= account->jc; ++level) parts << name(level);
    return parts.join(QStringLiteral("－"));
  }
  return {};
}
