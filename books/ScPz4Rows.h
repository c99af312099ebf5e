#pragma once
// The voucher statistics' work without widgets: the statement of each of the
// seven statistics for one year's months, which columns each shows under
// which title and width, and the texts of its rows.

#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

// The statistics in the order of their buttons (rdoXM1 … rdoXM7).
enum class VoucherStat {
  Counts = 1,            // 各月凭证总张数
  Numbers,               // 各月凭证号序列
  Illegal,               // 各月非法凭证号
  MonthSums,             // 各月借贷方总计
  MonthSumsUnbalanced,   // … only months that do not balance
  VoucherSums,           // 各月每张凭证借贷方总计
  VoucherSumsUnbalanced  // … only vouchers that do not balance
};

constexpr int kVoucherStatColumns = 8;

// A column of a statistic from column 3 on.
struct VoucherStatColumn {
  QString title, field;
  int width = 80;
  bool budget = false;  // shown only for a government set
};
QList<VoucherStatColumn> VoucherStatColumns(VoucherStat stat);

// The statement and its parameter values ("0", "z" and the year for the sums,
// none for the voucher numbers) for checked numbers.
struct VoucherStatStatement {
  QString sql;
  QStringList values;
};
VoucherStatStatement VoucherStatQuery(VoucherStat stat, int year, int firstMonth, int lastMonth);

// The rows of an open statistic: the row number, year, month, then the
// statistic's fields as their plain texts (an empty cell for a null).
QList<QStringList> VoucherStatRows(jetdb::Dataset& q, VoucherStat stat);

// Whether a row of the statistic names one voucher the grid can open.
bool VoucherStatOpensVoucher(VoucherStat stat);
// Whether figures from column 3 (month sums) or 4 (voucher sums) on are
// money, drawn with separators; -1 when none are.
int VoucherStatFirstFigureColumn(VoucherStat stat);

// "<set>_凭证相关信息_<y>年<m1>月至<m2>月.xlsx" without blanks.
QString VoucherStatExportName(const QString& setName, const QString& year, const QString& firstMonth,
                              const QString& lastMonth);
