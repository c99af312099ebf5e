#pragma once
// What the ledger windows compute from their inputs and query rows, without
// widgets: the chosen account set's fields, the year and months typed in
// their fields, the entries of the account and item lists, the texts of a
// ledger row in each window's grid, the month-end balances and the export
// file names. Every figure goes into a cell rounded once, amounts to 2
// decimals and quantities, prices and rates to 4 (a journal's foreign amounts
// to 2), as plain digits; the grid draws them with separators.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

// ---------------------------------------------------------------- the set

// The fields of a ztGL row that the ledger windows read, as texts.
struct LedgerSet {
  QString dbName;  // empty when the file is missing
  QString name, unitName, codeRule;
  QString beginYear, beginMonth, jzYear, jzMonth;
  int zdLX = 0;
};
// The current row of the set list (dbName trimmed, not yet checked).
LedgerSet ReadLedgerSet(jetdb::Dataset& sets);
// "[启用年月:2025.4;记账年月:2025.6]"
QString BeginYMText(const LedgerSet& set);

// An account as the lists show it (kjkmGL or kjkmEndALL, whose mc is the full name).
struct LedgerAccount {
  QString dm, mc, py, wb;
  int jc = 0, fx = 0, sx = 0;
  bool leaf = true;
};
QList<LedgerAccount> ReadAccounts(jetdb::Dataset& accounts);
// The account of the code; nullptr when there is none.
const LedgerAccount* FindAccount(const QList<LedgerAccount>& accounts, const QString& code);

// ---------------------------------------------------------------- period

// A year as typed: digits only, 1 to 9999. False for any other text.
bool ParseYear(const QString& text, int* year);
// A month as typed: digits only (a leading 0 allowed), 1 to 12.
bool ParseMonth(const QString& text, int* month);
// The months a ledger shows, ready for a statement: "(month >= 1) and
// (month <= 12)" from checked numbers.
QString MonthCondition(int firstMonth, int lastMonth);

// ---------------------------------------------------------------- list entries

// An account entry: the code padded with blanks and cut to width, then the
// name (a multi-column ledger adds two blanks per level before it).
QString AccountEntry(const QString& code, const QString& name, int width, int level = 0);
// The code of an entry: its first width characters, trimmed.
QString EntryCode(const QString& entry, int width);
// The name of an entry: at most 100 characters after the code, trimmed.
QString EntryName(const QString& entry, int width);
// An item entry: the name, gap blanks and the id.
QString ItemEntry(const QString& name, const QString& id, int gap);
// The id of an item entry: its last 15 characters, trimmed.
QString ItemEntryId(const QString& entry);
// The name of an item entry: its first gap characters, trimmed.
QString ItemEntryName(const QString& entry, int gap);
// Whether any of the fields contains the filter text, letter case ignored;
// the text is taken literally (%, _ and [ are plain characters). A blank
// filter takes everything.
bool MatchesFilter(const QStringList& fields, const QString& filter);

// ---------------------------------------------------------------- rows

// One row of a ledger row query.
struct LedgerQueryRow {
  // The kinds of row (the queries' flag).
  enum Flag { FromLastYear = 0, FromLastMonth = 1, Line = 3, MonthTotal = 8, Cumulative = 9 };
  int flag = 0;
  int kjfx = 1;  // a line whose account is missing counts as credit-side
  QString year, month, day, pzh, fjs, zy;
  double jfje = 0, dfje = 0, yeje = 0;
  double jfsl = 0, jfdj = 0, dfsl = 0, dfdj = 0, yesl = 0, yedj = 0;
  QString fzkmmc2, qtxx1, qtxx2;  // a journal's counterpart, bill type and bill number
};

// Reads the rows of an open ledger query (its filter applies) in their
// order. The field positions are looked up once.
QList<LedgerQueryRow> ReadBookRows(jetdb::Dataset& rows);

// Where a window's grid puts a row's figures.
struct BookGridColumns {
  int count = 10;          // 10 general ledger, 16 detail and item ledger, 19 journal
  int debitCol = 7;        // debit; credit and balance follow
  bool journal = false;    // counterpart, bill type and bill number in columns 7 to 9
  int quantityFrom = 0;    // 0: none; else six columns of quantities (or foreign amounts) and prices
  int quantityPlaces = 4;  // decimals of the quantities (a journal's foreign amounts: 2)
};

// Plain text of a figure rounded to places: "1234.5", "0", "-3".
QString RoundedText(double value, int places);

// The texts of grid row rowNo. Day, voucher number and attachments only on
// voucher lines; debit and credit (with their quantities and prices) only
// when not 0; the balance (also when 0) only on carried-forward rows and
// lines. A month-end balance given goes into a month total's balance.
QStringList BookRowTexts(const LedgerQueryRow& row, int rowNo, const BookGridColumns& cols,
                         const QString& monthEndBalance = {});

class MonthEndBalances;
// The texts of the grid rows, numbered from 1. With totalsOnly the lines are
// left out and each month total shows its month's end from balances (when
// given).
QList<QStringList> BookGridTexts(const QList<LedgerQueryRow>& rows, const BookGridColumns& cols,
                                 bool totalsOnly = false, const MonthEndBalances* balances = nullptr);

// The balance each month ended with: that of the month's last carried-forward
// row or line. A month total shows it when only the totals are shown, since
// the rows that carried it are filtered out. A general ledger over leaves of
// both sides has a month total per side; every row's balance is the whole
// account's on the row's own side, so a total of the other side shows it
// with the sign turned.
class MonthEndBalances {
 public:
  MonthEndBalances() = default;
  explicit MonthEndBalances(const QList<LedgerQueryRow>& rows);
  // Empty for a month without a carried-forward row or line.
  QString of(const QString& month, int side) const;
  void clear() { m_last.clear(); }

 private:
  struct Last {
    double yeje = 0;
    int kjfx = 0;
  };
  QHash<QString, Last> m_last;  // month -> its last row's balance and side
};

// ---------------------------------------------------------------- exports

// "<set>_<book>_<year>_<m1>～<m2>_<entries joined by _>.xlsx" without blanks.
QString BookExportName(const QString& setName, const QString& book, const QString& year,
                       const QString& firstMonth, const QString& lastMonth, const QStringList& entries);

// What an export says when entries are ticked (one, or several); empty when
// nothing is ticked and the export may go on.
QString TickedExportRefusal(int ticked);
