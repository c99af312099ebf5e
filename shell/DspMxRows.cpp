#include "shell/DspMxRows.h"

#include "foundation/Decimal15.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/JetValue.h"

double RoundHalfEven(double value, int decimals) {
  return decimal15::toDouble(
             decimal15::rounded(decimal15::fromDouble(value), decimals, decimal15::Halves::ToEven)) +
         0.0;  // no negative zero
}

QString PlainNumber(double value) { return decimal15::plainText(value == 0 ? 0.0 : value); }

QStringList MonthBalances(const QList<LedgerRow>& rows) {
  QStringList out;
  for (int i = 0; i < 12; ++i) out << QString();
  for (int i = int(rows.size()) - 1; i >= 1; --i) {
    if (rows[i].flag != FlagMonthTotal) continue;
    const LedgerRow& before = rows[i - 1];
    const int month = before.month.toInt();
    if (month >= 1 && month <= 12) out[month - 1] = PlainNumber(before.yeje);
  }
  return out;
}

QStringList LedgerRowTexts(const LedgerRow& row, int rowNo, int kind, bool totalsOnly,
                           const QStringList& monthBalances) {
  QStringList t;
  for (int i = 0; i < kDspMxCols; ++i) t << QString();
  t[0] = QString::number(rowNo);
  t[1] = row.year;
  t[2] = row.month;
  if (row.flag == FlagLine) {
    t[3] = row.day;
    t[4] = row.pzh;
    t[5] = row.fjs;
  }
  t[6] = row.zy;
  if (row.jfje != 0) t[7] = PlainNumber(row.jfje);
  if (row.dfje != 0) t[8] = PlainNumber(row.dfje);
  if (row.flag < FlagMonthTotal) t[9] = PlainNumber(row.yeje);
  if (kind == 2) {
    auto q = [](double v) { return PlainNumber(RoundHalfEven(v, 4)); };
    if (row.jfje != 0) {
      t[10] = q(row.jfsl);
      t[11] = q(row.jfdj);
    }
    if (row.dfje != 0) {
      t[12] = q(row.dfsl);
      t[13] = q(row.dfdj);
    }
    if (row.flag < FlagMonthTotal) {
      t[14] = q(row.yesl);
      t[15] = q(row.yedj);
    }
  } else if (totalsOnly && row.flag == FlagMonthTotal) {
    const int month = row.month.toInt();
    if (month >= 1 && month <= 12 && month <= monthBalances.size()) t[9] = monthBalances[month - 1];
  }
  return t;
}

bool ShowsQuantityColumns(int attribute, int currencyFlag) {
  return attribute == 4 || attribute == 14 || currencyFlag == 1;
}

QStringList QuantityHeads(int attribute, int currencyFlag) {
  if (attribute == 4 || attribute == 14)
    return {QStringLiteral("借方数量"), QStringLiteral("借方单价"), QStringLiteral("贷方数量"),
            QStringLiteral("贷方单价"), QStringLiteral("余额数量"), QStringLiteral("余额单价")};
  if (currencyFlag == 1)
    return {QStringLiteral("借方外币"), QStringLiteral("借方汇率"), QStringLiteral("贷方外币"),
            QStringLiteral("贷方汇率"), QStringLiteral("余额外币"), QStringLiteral("余额汇率")};
  return {};
}

QString LedgerExportName(const QString& heading, const QString& year) {
  QString name = heading + QStringLiteral("_") + year + QStringLiteral("年.xlsx");
  name.remove(QLatin1Char(' '));
  return name;
}

LedgerSource LedgerSourceFor(int kind, const QString& code, const QString& auxId) {
  switch (kind) {
    case 0:
      return {QStringLiteral("select * from zbzz13"), code, code + QStringLiteral("z")};
    case 1:
      return {QStringLiteral("select * from zbmxA13"), code, code};
    case 2: {
      QString id;
      if (!SqlNumberText(auxId, id)) return {};
      return {QStringLiteral("select * from zbmf14 where (fzdm1 = ") + id + QStringLiteral(")"), code, code};
    }
    default:
      return {};
  }
}
