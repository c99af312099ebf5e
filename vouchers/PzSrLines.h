#pragma once
// The lines of the voucher entry grid without the grid: the 25 columns, the
// tests of one line (complete cell, needs detail data), the balancing aids
// and the typed account lookup. A line is the row's texts, one per column.

#include <QList>
#include <QString>
#include <QStringList>

namespace pzsr {

// Columns of the line grid; 0-5 shown, 6-24 hidden.
constexpr int ColNo = 0;         // line number
constexpr int ColZy = 1;         // entry text
constexpr int ColKmMc = 2;       // account name
constexpr int ColFzMc = 3;       // item name
constexpr int ColJfJe = 4;       // debit amount
constexpr int ColDfJe = 5;       // credit amount
constexpr int ColKjdm = 6;       // account code
constexpr int ColKjsx = 7;       // account attribute as the account has it now
constexpr int ColFzdm1 = 8;      // item id, "0" none
constexpr int ColFzsx = 9;       // item attribute, "1" foreign currency
constexpr int ColFzdm2 = 10;     // counterpart unit id, "0" none
constexpr int ColQtxx1 = 11;     // bill type
constexpr int ColQtxx2 = 12;     // bill number
constexpr int ColJfSl = 13;      // debit quantity or foreign amount
constexpr int ColJfDj = 14;      // debit price or rate
constexpr int ColDfSl = 15;      // credit quantity or foreign amount
constexpr int ColDfDj = 16;      // credit price or rate
constexpr int ColBz = 17;        // marker, "1" adjustment line
constexpr int ColId = 18;        // pzGL.ID of a stored line
constexpr int ColMark = 19;      // "*" = to be written on save
constexpr int ColFzdm2Mc = 20;   // counterpart unit name
constexpr int ColKjsxRead = 21;  // account attribute as stored in the line
constexpr int ColFzsxRead = 22;  // item attribute as stored in the line
constexpr int ColLb = 23;        // account category
constexpr int ColFx = 24;        // account normal side, 0 debit 1 credit
constexpr int ColCount = 25;

// A line of ColCount texts (shorter lists are padded where written).
using Line = QStringList;

// Pads the line to ColCount cells.
void PadLine(Line& line);

// The number in the trimmed text; 0 when it is none.
double CellNumber(const QString& text);
// A number as a plain cell text ("0" for zero).
QString NumberCellText(double value);
// "%12.2n" of a numeric text, trimmed: thousands separators, 2 decimals;
// any other text as it is.
QString AmountDisplayText(const QString& text);
// An amount cell of a line as the grid draws it: blank for zero (the side
// not booked, a new line's cells once checked), else as AmountDisplayText.
QString LineAmountText(const QString& text);

// "0" into each of columns 4, 5, 7, 8, 9, 10, 13-16 whose trimmed text is empty.
void NormalizeLineCells(Line& line);
// After NormalizeLineCells: attribute 14, 4 or 2, or item attribute 1.
bool LineNeedsDetail(Line& line);
// Whether a cell's content is complete (a set is chosen). A lone "-" or "+"
// in an amount cell becomes "0.00" first.
bool IsCellValid(int col, Line& line);

// Debit and credit totals over the lines, rounded to 2 decimals after each line.
struct Totals {
  double debit = 0;
  double credit = 0;
};
Totals SumLines(const QList<Line>& lines);
// A voucher's totals. Under the government rules the budget lines (budget
// categories) balance among themselves and are summed apart; otherwise every
// line counts as financial.
struct VoucherTotals {
  Totals financial;
  Totals budget;
};
VoucherTotals SumVoucherLines(const QList<Line>& lines, bool governmentRules);
// "借贷差＝" and the difference when the totals differ, else empty.
QString DifferenceText(const Totals& totals);

// The amounts automatic balancing writes into the line, or nothing.
struct BalanceFill {
  bool apply = false;
  QString debit;
  QString credit;
};
BalanceFill AutoBalanceAmounts(const Line& line, const Totals& totals);

// The space bar in an amount cell.
enum class SpaceMove { None, ToCredit, ToDebit, Balance };
// Moves the side (ToCredit, ToDebit) or writes the balancing amount into the
// cell (Balance) and returns what it did.
SpaceMove ApplySpace(Line& line, int col, const Totals& totals);

// A digit typed in an amount cell empties the other side.
void ClearOtherSide(Line& line, int col);

// One row of the leaf-account cache.
struct CachedAccount {
  QString dm, py, wb, mc, lb, fx, sx, jc;
  bool hb = false;
};
// The text looked up for a typed account: the first 20 bytes, trimmed,
// lower-cased; empty when it starts with a double-byte character.
QString TypedAccountKey(const QString& cellText);
// Every account whose code, pinyin or Wubi code equals the key (letter case
// ignored), in the cache's order.
QList<int> FindTypedAccounts(const QList<CachedAccount>& accounts, const QString& key);
// The first of them; -1 when none.
int FindTypedAccount(const QList<CachedAccount>& accounts, const QString& key);
// Writes a chosen account into the line: columns 2-17 and 20-24 emptied,
// then code, attributes, category, side and name.
void PutAccount(Line& line, const QString& dm, const QString& sx, const QString& lb, const QString& fx,
                const QString& mc);
// Writes a chosen item: id, attribute, name; counterpart, bills and marker emptied.
void PutItem(Line& line, const QString& id, const QString& sx, const QString& mc);
// An item chosen for an account that has since lost its attribute is removed.
bool DropStaleItem(Line& line);

// 新增一行's check of every line: the index (0-based) of the first line that
// is refused and the message; -1 when all pass.
int RefusedLineForAdd(const QList<Line>& lines, QString* message);

// Drawing warnings of browse state for a line (lineRows: the grid's line rows).
bool CellWarning(int col, const Line& line, int lineRows);
// Budget category (two characters beginning with "1").
bool BudgetLine(const Line& line);

// Auxiliary class folded from an account attribute: 2→1, 4→3, 14→13.
QString ItemClassOfAttribute(const QString& attribute);

// Messages of line entry.
QString BrowseUsageMessage();
QString NoAttributeMessage();
QString RowDragMessage();

}  // namespace pzsr
