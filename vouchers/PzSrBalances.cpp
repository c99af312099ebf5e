#include "vouchers/PzSrBalances.h"

#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"

namespace pzsr {

double UnitPrice(double amount, double quantity) {
  return quantity != 0 ? RoundToDecimals(amount / quantity, 4) : 0.0;
}

namespace {

// The parts of a key: set, year and month; voucher number; account.
QStringList keyParts(const QString& dbName, int year, int month, int number, const QString& code) {
  return {dbName + QLatin1Char('|') + QString::number(year) + QLatin1Char('|') + QString::number(month),
          QString::number(number), code};
}

}  // namespace

bool OpenBalanceSources(DbQuery& opening, DbQuery& earlier, QString& key, const QString& dbName,
                        int beginYear, int beginMonth, int year, int month, int number, const QString& code) {
  const QStringList want = keyParts(dbName, year, month, number, code);
  const QStringList have = key.isEmpty() ? QStringList() : key.split(QLatin1Char('\n'));
  const bool sameMonth = have.size() == 3 && have[0] == want[0];
  const bool openingOk = sameMonth && have[2] == want[2];
  const bool earlierOk = sameMonth && have[1] == want[1];
  if (openingOk && earlierOk) return true;
  key.clear();
  int prevYear = year, prevMonth = month;
  PreviousPeriod(beginYear, beginMonth, year, month, prevYear, prevMonth, true);
  // The account's own rows: a line reads only its account and item, and a
  // range of one code gives them as the whole chart would.
  if (!openingOk &&
      !OpenQuery(opening, dbName, QStringLiteral("SELECT kjdm,fzdm1,SL,JE,slYE,jeYE FROM jdy_ym_kmfz5"),
                 false, code, code, QString::number(prevYear), QString::number(prevMonth), true))
    return false;
  if (!earlierOk &&
      !OpenQuery(earlier, dbName,
                 QStringLiteral("SELECT kjdm,fzdm1,       sum([jfSL]) AS jfSL1, sum([jfJE]) AS jfJE1,       "
                                "sum([dfSL]) AS dfSL1, sum([dfJE]) AS dfJE1 FROM   pzGL WHERE (year = ") +
                     QString::number(year) + QStringLiteral(") and ") + QStringLiteral("(month= ") +
                     QString::number(month) + QStringLiteral(") and ") + QStringLiteral("(pzh  < ") +
                     QString::number(number) + QStringLiteral(") ") + QStringLiteral("GROUP BY kjdm,fzdm1"),
                 false, {}, {}, {}, {}, true))
    return false;
  key = want.join(QLatin1Char('\n'));
  return true;
}

LineBalances ComputeLineBalances(jetdb::Dataset& opening, jetdb::Dataset& earlier, bool startMonth,
                                 const QString& code, qlonglong item, int side) {
  LineBalances b;
  const QString filter = QStringLiteral("(kjdm=") + SqlQuoted(code) + QStringLiteral(") and (fzdm1=") +
                         QString::number(item) + QStringLiteral(")");
  opening.setFilter(filter);
  opening.setFiltered(true);
  if (!opening.isEmpty()) {
    opening.first();
    b.openQuantity = RoundToDecimals(
        opening.fieldByName(startMonth ? QStringLiteral("SL") : QStringLiteral("slYE")).asFloat(), 4);
    b.openAmount = RoundToDecimals(
        opening.fieldByName(startMonth ? QStringLiteral("JE") : QStringLiteral("jeYE")).asFloat(), 2);
    b.openPrice = UnitPrice(b.openAmount, b.openQuantity);
  }
  opening.setFiltered(false);

  b.beforeQuantity = b.openQuantity;
  b.beforeAmount = b.openAmount;
  b.beforePrice = b.openPrice;
  earlier.setFilter(filter);
  earlier.setFiltered(true);
  if (!earlier.isEmpty()) {
    earlier.first();
    const double jfSL = earlier.fieldByName(QStringLiteral("jfSL1")).asFloat();
    const double jfJE = earlier.fieldByName(QStringLiteral("jfJE1")).asFloat();
    const double dfSL = earlier.fieldByName(QStringLiteral("dfSL1")).asFloat();
    const double dfJE = earlier.fieldByName(QStringLiteral("dfJE1")).asFloat();
    const double sign = side == 1 ? -1.0 : 1.0;  // a credit-side balance falls with debits
    b.beforeAmount = RoundToDecimals(b.openAmount + sign * (jfJE - dfJE), 2);
    b.beforeQuantity = RoundToDecimals(b.openQuantity + sign * (jfSL - dfSL), 4);
    b.beforePrice = UnitPrice(b.beforeAmount, b.beforeQuantity);
  }
  earlier.setFiltered(false);
  return b;
}

}  // namespace pzsr
