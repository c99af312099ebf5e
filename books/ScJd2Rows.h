#pragma once
// The account summary's work without widgets: the statement of each level
// (level-one accounts, leaf accounts, leaves with their items), its rows and
// the texts of its grid, the column sums, the number of vouchers and of
// their attachments, and the workbook it writes.

#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}
namespace sheets {
class Worksheet;
}

// The levels in the order of their buttons' meaning.
enum class SummaryLevel {
  LevelOne,  // rdoZZ 总帐科目
  Leaf,      // rdoMX 明细科目
  Item       // rdoFZ 辅助科目
};

struct SummaryStatement {
  QString sql;
  QStringList values;
};
// The saved query of the level over the months, with "0", "z" and the year.
SummaryStatement AccountSummaryQuery(SummaryLevel level, int year, int firstMonth, int lastMonth);

struct AccountSummaryRow {
  QString year, month, kjdm, mc, fzkmmc, fzdm1;
  double jf = 0, df = 0, jfsl = 0, dfsl = 0;
};
QList<AccountSummaryRow> ReadAccountSummary(jetdb::Dataset& q, SummaryLevel level);

constexpr int kSummaryColumns = 10;
QStringList AccountSummaryTitles();
// The grid's rows below the titles: number, year, month, code, name, item,
// debit and credit (2 decimals, empty when 0), quantities (4 decimals).
QList<QStringList> AccountSummaryGrid(const QList<AccountSummaryRow>& rows);

// The sum of the debits and of the credits, added up in cents.
struct SummarySums {
  QString debit, credit;
};
SummarySums AccountSummarySums(const QList<AccountSummaryRow>& rows);

// Vouchers (year, month, number) of the months and their attachments, each
// voucher's counted once (its lines may carry different counts: the largest).
QString VoucherCountSql(int year, int firstMonth, int lastMonth);
struct VoucherCount {
  QString vouchers = QStringLiteral("0"), attachments = QStringLiteral("0");
};

// "<year>年<m1>月－－<m2>月；凭证数：<n>；附件数：<n>"
QString SummaryPeriodText(const QString& year, const QString& firstMonth, const QString& lastMonth,
                          const VoucherCount& count);

// Fills the sheet with the grid (titles included) for print: grid cell (c,
// r) at row r + 4, column c + 2, the total row with its formulas, the title,
// the unit and period lines, widths, borders and page set-up.
void WriteAccountSummarySheet(sheets::Worksheet* sheet, const QList<QStringList>& grid, SummaryLevel level,
                              bool quantities, const QString& unitName, const QString& periodText);
