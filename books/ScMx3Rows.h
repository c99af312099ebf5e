#pragma once
// The multi-column ledger's rows, without widgets: the rows of every leaf
// below one account merged into one ledger, one debit and one credit
// analysis column per direct sub-account, the running balance on the
// account's normal side and the cumulative totals; the order and titles of
// the analysis columns; the statements it reads; and its workbook.
//
// Figures are added up as decimals (cents), never as binary fractions.

#include <QList>
#include <QString>
#include <QStringList>

namespace sheets {
class Worksheet;
}

// One row of the row frame: the leaves' rows of one year, month, kind,
// voucher and entry text added up.
struct Mx3FrameRow {
  QString year, month, flag, pzh, zy;
  double jf = 0, df = 0, ye = 0;
};

// One row of the row amounts: the same per direct sub-account (dm), day,
// attachments and normal side of the leaves.
struct Mx3AmountRow {
  QString dm, year, month, flag, pzh, zy, day, fjs;
  int kjfx = 1;
  double jf = 0, df = 0, ye = 0;
};

// The debits and credits booked before the start month (first year of a set
// that starts after January), of the account and of a sub-account.
struct Mx3Opening {
  QString dm;  // empty for the account's own
  double jf = 0, df = 0;
};

// An analysis sub-account and the columns it owns.
struct Mx3Column {
  QString code, name;
  int debitCol = 0, creditCol = 0;
};

struct Mx3Input {
  QList<Mx3FrameRow> frame;  // the months shown, in the frame's order
  QList<Mx3AmountRow> amounts;
  QList<Mx3Column> columns;
  bool firstYear = false;         // the set's first year, started after January
  QList<Mx3Opening> openings;     // the account's own: used when there is exactly one
  QList<Mx3Opening> subOpenings;  // per sub-account
  int side = 0;                   // the account's normal side
};

// The analysis columns for the codes in their order, with the names of the
// accounts (empty for a code without one); by name with byName, comparing
// the names' GBK bytes and keeping the code order of equal names. The
// columns stay with the positions: the first owns columns 10 and 10 + N.
struct Mx3Account {
  QString code, name;
};
QList<Mx3Column> Mx3Columns(const QStringList& codes, const QList<Mx3Account>& accounts, bool byName);

// The grid's titles (row 0): the ten fixed titles, then "<name>_j" and
// "<name>_d"; with a direction the shown side's titles lose their suffix.
// direction: 0 debit, 1 credit, 2 both.
QStringList Mx3Titles(const QList<Mx3Column>& columns, int direction);
// Whether an analysis column (from 10) shows under the direction.
bool Mx3ColumnShown(int col, int analysisCount, int direction);

// The grid rows 1.. (texts of 10 + 2N columns). The balance runs down from
// the first row on the account's normal side; a leaf of the other side
// counts against it, its own balance included.
QList<QStringList> Mx3GridRows(const Mx3Input& in);

// The statements (the account code quoted, the lengths from the coding rule).
QString Mx3AnalysisCodesSql(const QString& code, int codeLength, int subLength);
QString Mx3FrameSql(const QString& code, int codeLength);
QString Mx3AmountsSql(const QString& code, int codeLength, int subLength);
QString Mx3OpeningSql(const QString& code, int codeLength, int startYear);
QString Mx3SubOpeningSql(const QString& code, int codeLength, int subLength, int startYear);

// Fills the sheet with the grid (title row included), laid out for print:
// the heads over two rows, the analysis heads under 借方分析 and 贷方分析,
// the unit and account lines, the title, widths, borders and page set-up;
// the side the direction does not show gets width 0.
void WriteMx3Sheet(sheets::Worksheet* sheet, const QList<QStringList>& grid, int analysisCount, int direction,
                   const QString& unitName, const QString& accountEntry);
