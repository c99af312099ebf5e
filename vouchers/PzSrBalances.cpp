#include "vouchers/PzSrBalances.h"

#include "foundation/Decimal15.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"

namespace pzsr {

double UnitPrice(double amount, double quantity) {
  return quantity != 0 ? RoundToDecimals(amount / quantity, 4) : 0.0;
}

QString AmountText(double value) {
  QString s = decimal15::fixedText(decimal15::fromDouble(RoundToDecimals(value, 2)), 2);
  const bool negative = s.startsWith(QLatin1Char('-'));
  if (negative) s.remove(0, 1);
  const int point = s.indexOf(QLatin1Char('.'));
  for (int i = (point < 0 ? int(s.size()) : point) - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
  return negative ? QStringLiteral("-") + s : s;
}

bool LineBalanceCache::isKey(const QString& dbName, int year, int month, int number) const {
  return m_valid && m_db == dbName && m_year == year && m_month == month && m_number == number;
}

void LineBalanceCache::clear() {
  CloseQuery(m_opening, true);
  CloseQuery(m_before, true);
  m_valid = false;
  m_db.clear();
}

bool LineBalanceCache::ensure(const QString& dbName, int beginYear, int beginMonth, int year, int month,
                              int number) {
  if (isKey(dbName, year, month, number)) return true;
  m_valid = false;
  int prevYear = year, prevMonth = month;
  PreviousPeriod(beginYear, beginMonth, year, month, prevYear, prevMonth, true);
  if (!OpenQuery(m_opening, dbName, QStringLiteral("SELECT kjdm,fzdm1,SL,JE,slYE,jeYE FROM jdy_ym_kmfz5"),
                 false, QStringLiteral("0"), QStringLiteral("z"), QString::number(prevYear),
                 QString::number(prevMonth), true))
    return false;
  if (!OpenQuery(m_before, dbName,
                 QStringLiteral("SELECT kjdm,fzdm1,       sum([jfSL]) AS jfSL1, sum([jfJE]) AS jfJE1,       "
                                "sum([dfSL]) AS dfSL1, sum([dfJE]) AS dfJE1 FROM   pzGL WHERE (year = ") +
                     QString::number(year) + QStringLiteral(") and ") + QStringLiteral("(month= ") +
                     QString::number(month) + QStringLiteral(") and ") + QStringLiteral("(pzh  < ") +
                     QString::number(number) + QStringLiteral(") ") + QStringLiteral("GROUP BY kjdm,fzdm1"),
                 false, {}, {}, {}, {}, true))
    return false;
  m_db = dbName;
  m_year = year;
  m_month = month;
  m_number = number;
  m_startMonth = year == beginYear && month == beginMonth;
  m_valid = true;
  return true;
}

LineBalances LineBalanceCache::compute(const QString& code, qlonglong item, int side) const {
  LineBalances b;
  if (!m_valid) return b;
  const QString filter = QStringLiteral("(kjdm=") + SqlQuoted(code) + QStringLiteral(") and (fzdm1=") +
                         QString::number(item) + QStringLiteral(")");
  m_opening->setFilter(filter);
  m_opening->setFiltered(true);
  if (!m_opening->isEmpty()) {
    m_opening->first();
    const char* qty = m_startMonth ? "SL" : "slYE";
    const char* amount = m_startMonth ? "JE" : "jeYE";
    b.openQuantity = RoundToDecimals(m_opening->fieldByName(QLatin1String(qty)).asFloat(), 4);
    b.openAmount = RoundToDecimals(m_opening->fieldByName(QLatin1String(amount)).asFloat(), 2);
    b.openPrice = UnitPrice(b.openAmount, b.openQuantity);
  }
  m_opening->setFiltered(false);

  b.beforeQuantity = b.openQuantity;
  b.beforeAmount = b.openAmount;
  b.beforePrice = b.openPrice;
  m_before->setFilter(filter);
  m_before->setFiltered(true);
  if (!m_before->isEmpty()) {
    m_before->first();
    const double jfSL = m_before->fieldByName(QStringLiteral("jfSL1")).asFloat();
    const double jfJE = m_before->fieldByName(QStringLiteral("jfJE1")).asFloat();
    const double dfSL = m_before->fieldByName(QStringLiteral("dfSL1")).asFloat();
    const double dfJE = m_before->fieldByName(QStringLiteral("dfJE1")).asFloat();
    const double sign = side == 1 ? -1.0 : 1.0;  // a credit-side balance falls with debits
    b.beforeAmount = RoundToDecimals(b.openAmount + sign * (jfJE - dfJE), 2);
    b.beforeQuantity = RoundToDecimals(b.openQuantity + sign * (jfSL - dfSL), 4);
    b.beforePrice = UnitPrice(b.beforeAmount, b.beforeQuantity);
  }
  m_before->setFiltered(false);
  return b;
}

}  // namespace pzsr
