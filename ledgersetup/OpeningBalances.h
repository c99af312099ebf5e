#pragma once
// What the opening-balance window computes and writes, without widgets: the
// grid's rows over the chart (as texts, by column), the identity of each row,
// the totals, the full check and the save into yeGL.
//
// Grid layout: rows 0 and 1 headers, rows 2 to 4 totals (debit side, credit
// side, differences), rows 5 onward one account each. Columns: 0 row number,
// 1 code, 2 indented name, 3 side 借/贷, 4 "否" for a non-leaf, 5 attribute
// name, 6 year opening, 7 debits before the start month, 8 credits, 9 month
// opening, 11 difference, 12 change mark, 13 category (not shown), 14
// attribute code.

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/MyDBUtils.h"

namespace opening {

inline constexpr int FirstAccountRow = 5;
inline constexpr int ColumnCount = 15;
inline constexpr int ColCode = 1, ColName = 2, ColSide = 3, ColNonLeaf = 4, ColAttr = 5, ColYear = 6,
                     ColDebits = 7, ColCredits = 8, ColMonth = 9, ColDiff = 11, ColMark = 12,
                     ColCategory = 13, ColAttrCode = 14;

// The cells of the grid, read and written by column and row.
class Cells {
 public:
  virtual ~Cells() = default;
  virtual int rowCount() const = 0;
  virtual void setRowCount(int rows) = 0;
  virtual QString cell(int col, int row) const = 0;
  virtual void setCell(int col, int row, const QString& text) = 0;
};

// Cells kept in memory.
class Table : public Cells {
 public:
  int rowCount() const override { return int(m_rows.size()); }
  void setRowCount(int rows) override;
  QString cell(int col, int row) const override;
  void setCell(int col, int row, const QString& text) override;

 private:
  QList<QStringList> m_rows;
};

QString AccountsSql();
QString StartSumsSql(int year, int month);
// The account of the set whose rows without attribute in the start year are
// more than one; empty when none.
QString DuplicateRowsSql(int year);

// Every cell of the account rows emptied but the row number; 6 rows.
void ClearRows(Cells& g);
// One row per account of the accounts query, the sums of the sums query on
// the accounts' rows, the differences and the totals.
void FillRows(Cells& g, jetdb::Dataset& accounts, jetdb::Dataset& sums, int startMonth);

// The text clean-up of columns 6 to 9, then the identity difference of the
// row (0 for start month 1, a non-leaf account row or a header row).
double RowDifference(Cells& g, int row, int startMonth);
// The debit-side and credit-side sums of a column into rows 2 and 3; for
// columns 6 and 9 their difference into row 4.
void SumColumn(Cells& g, int col);
// The figures of each non-leaf row: the sums of the leaf rows below it
// (codes starting with its code), drawn invisible.
void SumParents(Cells& g, int col);
// SumColumn for the column (all four when col is 0) and the difference marks
// of the total rows.
void RefreshTotals(Cells& g, int col, int startMonth);
// After an edit of an amount cell of an account row.
void CellEdited(Cells& g, int col, int row, int startMonth);

bool IsAccountRow(const Cells& g, int row);
bool IsLeaf(const Cells& g, int row);
bool HasAttribute(const Cells& g, int row);
bool AnyMarked(const Cells& g);

// The full check; shows the first broken rule and returns false. With no row
// marked and no balance stored (storedEmpty) it shows the empty note and
// still returns true. profitAccounts: the codes the carry-forward books into
// (ProfitAccountCodes), closingAccounts: those it closes them into
// (ProfitClosingCodes), for the check of the months before a later start;
// where the difference may have been booked straight onto those accounts,
// the check asks and a Yes passes it.
bool CheckRows(const Cells& g, int startMonth, bool storedEmpty, const QStringList& profitAccounts = {},
               const QStringList& closingAccounts = {});

// For a start after January: the statements count, of each income and
// expense account, the cumulative amount on its normal side as the months'
// movement and the other side as carried into the profit accounts. When that
// profit differs from what the profit accounts and the accounts they are
// closed into received (plus what the income and expense accounts still
// hold), the message naming the difference, the accounts whose other side
// holds an amount (those most likely to hold movement no carry-forward took
// first) and the entry that moves the difference out of the first one's
// other side. The entry is worked out only for an account the figures single
// out and whose columns can hold the whole difference; otherwise only the
// candidates of the side at fault and the entry as a rule, for one account
// or spread over several. Empty when the two agree (also without any profit
// account).
QString PreStartProfitFault(const Cells& g, int startMonth, const QStringList& profitAccounts,
                            const QStringList& closingAccounts = {});
// The question that follows PreStartProfitFault where the difference may be
// amounts booked straight onto the profit or closing accounts (their debits,
// or credits, hold that much); empty where it cannot be.
QString PreStartDirectBookingQuestion(const Cells& g, const QStringList& profitAccounts,
                                      const QStringList& closingAccounts);

struct ProfitReceivers {
  QStringList profits, closing;
};
// ProfitAccountCodes and ProfitClosingCodes of the set's database; throws
// jetdb::Error.
ProfitReceivers ReadProfitAccounts(const QString& dbName);

// "年初余额列 ＋ 3月初借方累计列 － …" for the side; empty for start month 1.
QString IdentityText(bool creditSide, int startMonth);

// An amount cell as the grid shows it: thousands separators and 2 decimals;
// text that is not a number as it stands.
QString ShownAmount(const QString& cellText);

// A row the save writes.
struct SaveRow {
  QString code;
  double yearOpening = 0, debits = 0, credits = 0, monthOpening = 0;
  bool isZero() const { return yearOpening == 0 && debits == 0 && credits == 0 && monthOpening == 0; }
};
// The marked leaf rows without attribute, rounded to 2 decimals; for start
// month 1 the year opening is copied into column 9 first.
QList<SaveRow> MarkedRows(Cells& g, int startMonth);

// Writes the rows into yeGL at the start period in one transaction. An
// account's start-period rows end up summing to the figures given: the first
// row without item is edited (or one appended) and any other row of the
// account in that period removed; all-zero figures remove every row. Throws
// jetdb::Error and leaves yeGL as it was when a write fails.
void SaveRows(const QString& dbName, int year, int month, const QList<SaveRow>& rows);

}  // namespace opening
