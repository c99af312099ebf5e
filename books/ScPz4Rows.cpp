#include "books/ScPz4Rows.h"

#include "platform/db/Dataset.h"

namespace {

VoucherStatColumn col(const char* title, const char* field, int width, bool budget = false) {
  return {QString::fromUtf8(title), QString::fromUtf8(field), width, budget};
}

}  // namespace

QList<VoucherStatColumn> VoucherStatColumns(VoucherStat stat) {
  switch (stat) {
    case VoucherStat::Counts:
      return {col("最大凭证号", "pzhMax", 80), col("凭证总张数", "pzhSum", 80),
              col("最大预算号", "pzh2Max", 80, true)};
    case VoucherStat::Numbers:
      return {col("凭证号", "pzh", 80), col("分录行数", "lines", 80), col("预算号", "pzh2", 80, true)};
    case VoucherStat::Illegal:
      return {col("凭证号", "pzh", 80)};
    case VoucherStat::MonthSums:
      return {col("借方总计", "jfjeHJ", 115), col("贷方总计", "dfjeHJ", 115),
              col("借方总计[预]", "jfjeHJ_ys", 115, true), col("贷方总计[预]", "dfjeHJ_ys", 115, true)};
    case VoucherStat::MonthSumsUnbalanced:
      return {col("借方总计", "jfjeHJ", 115), col("贷方总计", "dfjeHJ", 115)};
    case VoucherStat::VoucherSums:
      return {col("凭证号", "pzh", 50), col("借方总计", "jfjeHJ", 115), col("贷方总计", "dfjeHJ", 115),
              col("借方总计[预]", "jfjeHJ_ys", 115, true), col("贷方总计[预]", "dfjeHJ_ys", 115, true)};
    case VoucherStat::VoucherSumsUnbalanced:
      return {col("凭证号", "pzh", 50), col("借方总计", "jfjeHJ", 115), col("贷方总计", "dfjeHJ", 115)};
  }
  return {};
}

VoucherStatStatement VoucherStatQuery(VoucherStat stat, int year, int firstMonth, int lastMonth) {
  const QString months = QStringLiteral("((month >= %1) and (month <= %2))").arg(firstMonth).arg(lastMonth);
  const QString yearCondition = QStringLiteral(" where year = %1 and ").arg(year) + months;
  const QString monthCondition = QStringLiteral(" where ") + months;
  const QStringList lineParams{QStringLiteral("0"), QStringLiteral("z"), QString::number(year)};
  switch (stat) {
    case VoucherStat::Counts:
      return {QStringLiteral("select * from Pzh_YMPzhSum") + yearCondition, {}};
    case VoucherStat::Numbers:
      return {QStringLiteral("select year,month,pzh,pzh2,count(*) as lines from pzGL") + yearCondition +
                  QStringLiteral(" group by year,month,pzh,pzh2 order by year,month,pzh,pzh2"),
              {}};
    case VoucherStat::Illegal:
      return {QStringLiteral("select * from Pzh_YMPzhIllegal") + yearCondition, {}};
    case VoucherStat::MonthSums:
      return {QStringLiteral("select * from JD_YM0") + monthCondition, lineParams};
    case VoucherStat::MonthSumsUnbalanced:
      return {QStringLiteral("select * from JD_YM_Not") + monthCondition, lineParams};
    case VoucherStat::VoucherSums:
      return {QStringLiteral("select * from JD_YM_Pzh0") + monthCondition, lineParams};
    case VoucherStat::VoucherSumsUnbalanced:
      return {QStringLiteral("select * from JD_YM_Pzh_Not") + monthCondition, lineParams};
  }
  return {};
}

QList<QStringList> VoucherStatRows(jetdb::Dataset& q, VoucherStat stat) {
  const QList<VoucherStatColumn> cols = VoucherStatColumns(stat);
  QList<int> at;
  at << q.fieldIndex(QStringLiteral("year")) << q.fieldIndex(QStringLiteral("month"));
  for (const VoucherStatColumn& c : cols) at << q.fieldIndex(c.field);
  QList<QStringList> rows;
  for (q.first(); !q.eof(); q.next()) {
    QStringList r(kVoucherStatColumns);
    r[0] = QString::number(rows.size() + 1);
    for (int i = 0; i < at.size(); ++i)
      if (at[i] >= 0) r[1 + i] = q.field(at[i]).asString();
    rows << r;
  }
  return rows;
}

bool VoucherStatOpensVoucher(VoucherStat stat) {
  return stat == VoucherStat::Numbers || stat == VoucherStat::VoucherSums;
}

int VoucherStatFirstFigureColumn(VoucherStat stat) {
  switch (stat) {
    case VoucherStat::MonthSums:
    case VoucherStat::MonthSumsUnbalanced:
      return 3;
    case VoucherStat::VoucherSums:
    case VoucherStat::VoucherSumsUnbalanced:
      return 4;
    default:
      return -1;
  }
}

QString VoucherStatExportName(const QString& setName, const QString& year, const QString& firstMonth,
                              const QString& lastMonth) {
  QString name = setName + QStringLiteral("_凭证相关信息_") + year + QStringLiteral("年") + firstMonth +
                 QStringLiteral("月至") + lastMonth + QStringLiteral("月.xlsx");
  name.remove(QLatin1Char(' '));
  return name;
}
