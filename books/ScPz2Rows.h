#pragma once
// The voucher list's work without widgets: the typed conditions checked and
// turned into bound parameters (typed text is matched literally, a figure
// only once it reads as a number), one statement on the voucher lines per
// year of the months asked for, the lines read into the texts of the grid's
// rows with their account's and item's names, and the export name.
//
// The rows are those of the line query A5 (lines of accounts in the chart,
// with the full account name and the item's name), read without it: on a
// busy set A5 compares every line's code with the code range and builds the
// full names again for each statement, where the chart is small and read once.
//
//   VoucherListConditions c;
//   if (!ParseVoucherListFilter(filter, &c)) return;  // the field's message shown
//   QList<QStringList> rows;
//   if (!ReadVoucherList(db, VoucherListStatements({2024, 11, 2025, 2}, c, "0"), &rows)) …

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace jetdb {
class Dataset;
}

// The conditions as typed in the window's fields.
struct VoucherListFilter {
  QString pzh1, pzh2;  // voucher numbers from and to
  QString zy;          // contained in the entry text
  QString km;          // contained in the account's full name
  QString fz;          // contained in the item's name
  QString jf1, jf2, df1, df2;
  bool government = false;
  int entries = 0;  // government sets: 0 all, 1 financial entries only, 2 budget entries only
};

// The filter as the lines are read with it: declarations of the parameters
// of the conditions on the lines' own columns, those conditions (each
// beginning with " and "), and their values in order; then what the line's
// account and item must meet, taken from the chart.
struct VoucherListConditions {
  QStringList declarations;  // "pZy Text", "pJf1 Double" …
  QString where;
  QStringList values;
  QString accountText;  // contained in the account's full name; empty: any
  QString itemText;     // contained in the item's name; empty: any
  int entries = 0;      // 1: accounts of categories up to 6 only, 2: above 6 only
};

// A like pattern that finds text anywhere, every character of it taken as
// it stands: 50% becomes %50\%%, escaped with a backslash.
QString ContainsPattern(const QString& text);

// Checks each field that is not blank; a voucher number must be a whole
// number, an amount a number (a lone "-" or "." is not one). The first field
// that fails shows its message and gives false.
bool ParseVoucherListFilter(const VoucherListFilter& filter, VoucherListConditions* out);

// The months of a list: from y1.m1 to y2.m2, both checked and in order.
struct VoucherListPeriod {
  int y1 = 0, m1 = 1, y2 = 0, m2 = 12;
};

// One statement on the lines of one year, with its values in binding order
// (the filter's, then the year).
struct VoucherListStatement {
  int year = 0;
  QString sql;
  QStringList values;
};

// The statements of a list and the conditions the chart answers.
struct VoucherListQuery {
  QList<VoucherListStatement> statements;
  VoucherListConditions conditions;
};

// One statement per year from y1 to y2: the first year from m1, the last to
// m2, the years between whole. pzOrder "0" keeps the lines in entry order;
// any other value puts a voucher's debit lines first, each side by amount.
VoucherListQuery VoucherListStatements(const VoucherListPeriod& period,
                                       const VoucherListConditions& conditions, const QString& pzOrder);

// Number of the grid's columns; the hidden ones carry the line's account
// attribute, item id and item attribute for the drill-down.
constexpr int kVoucherListColumns = 22;
enum VoucherListColumn {
  VlRowNo = 0,
  VlYear = 1,
  VlMonth = 2,
  VlDay = 3,
  VlPzh = 4,
  VlPzh2 = 5,
  VlFjs = 6,
  VlZy = 7,
  VlKjdm = 8,
  VlKjkmMc = 9,
  VlFzMc = 10,
  VlJfJe = 11,
  VlDfJe = 12,
  VlZdRen = 13,
  VlShRen = 14,
  VlJfSl = 15,
  VlJfDj = 16,
  VlDfSl = 17,
  VlDfDj = 18,
  VlKjsx = 19,
  VlFzdm1 = 20,
  VlFzsx = 21,
};
QStringList VoucherListTitles();

// Reads the chart once, runs the statements on the set's file in order and
// appends one row of texts per line that the chart keeps, numbered from 1.
// A statement that fails shows the database error and leaves rows empty: no
// list is better than a part of one.
bool ReadVoucherList(const QString& dbName, const VoucherListQuery& query, QList<QStringList>* rows);

// "<set>_<y1>年<m1>月至<y2>年<m2>月_凭证.xlsx", the texts as they stand.
QString VoucherListExportName(const QString& setName, const QString& y1, const QString& m1, const QString& y2,
                              const QString& m2);

// Opens sql on the set's file with every parameter value bound in order;
// false after the database error was shown.
bool OpenBoundQuery(std::unique_ptr<jetdb::Dataset>& q, const QString& dbName, const QString& sql,
                    const QStringList& values);
