#pragma once
// What the per-item opening-balance window computes and writes: its mode,
// the clean-up of a typed cell, the identity of a row, the suffix of a
// difference and the save of the marked items in one transaction.

#include <QList>
#include <QString>
#include <array>

// Quantity: attribute 4 or 14. Foreign: otherwise, when some item of the
// class is a foreign-currency one. Amount only: neither.
enum class JcYe3FzMode { AmountOnly, Quantity, Foreign };
JcYe3FzMode JcYe3FzModeOf(int attr, bool anyForeignItem);
// "数量", "外币", or empty in amount-only mode.
QString JcYe3FzWord(JcYe3FzMode mode);

// The eight figures of a row in grid order: year opening (quantity, amount),
// cumulative debits, cumulative credits, month opening.
using JcYe3FzFigures = std::array<double, 8>;

// A typed cell whose characters but the last are not all "-", "." or digits
// keeps those characters among all but its last two ("0" when none); true
// when the text was changed.
bool JcYe3FzCleanCell(QString& text);
// The cell as a number, 0 when unreadable, rounded to 4 decimals in the
// quantity columns (even index) and 2 in the amount columns.
double JcYe3FzReadCell(const QString& text, int index);

// The identity of a row, start month above 1: year + debits - credits -
// month on the debit side, year - debits + credits - month on the credit
// side, amounts first and, when they agree, quantities (quantity set).
// Any other side, or start month 1, gives 0 as an amount.
double JcYe3FzDifference(const JcYe3FzFigures& v, const QString& side, int startMonth, bool& quantity);
// Whether a row's quantity columns count: not in amount-only mode, and in
// foreign mode only for a foreign-currency item (others cannot take any).
bool JcYe3FzQuantitiesCount(JcYe3FzMode mode, int itemSx);
// The figures with the quantities of a row that does not count them as 0.
JcYe3FzFigures JcYe3FzCounted(JcYe3FzFigures v, JcYe3FzMode mode, int itemSx);
// The text after a difference: "(金额)" (empty in amount-only mode), or for
// a quantity difference "(数量)" or "(外币)" by mode.
QString JcYe3FzSuffix(bool quantity, JcYe3FzMode mode);
// Column 11 of a row: the difference and its suffix, empty when it is 0.
QString JcYe3FzDifferenceText(const JcYe3FzFigures& v, const QString& side, int startMonth, JcYe3FzMode mode);
// Column 11 as it shows: the difference with thousands separators, 4
// decimals for a quantity or foreign difference and 2 for an amount, its
// suffix kept; any other text (the clean-up mark) as it is.
QString JcYe3FzShownDifference(const QString& cellText);
// The identity the save asks about; empty when the start month is 1.
QString JcYe3FzIdentityText(const QString& side, int startMonth);

// The query texts of the window.
QString JcYe3FzItemsSql(int attr);
QString JcYe3FzRowsSql(int year, int month, const QString& code);

struct JcYe3FzItemRow {
  int itemId = 0;
  int itemSx = 0;
  JcYe3FzFigures figures{};
};

struct JcYe3FzTarget {
  QString dbName;
  int year = 0;
  int month = 0;
  QString code;
  QString attrText;
  JcYe3FzMode mode = JcYe3FzMode::AmountOnly;
};

// Writes the rows of the marked items at the start period in one
// transaction: an item with any figure not 0 gets one row (the first stored
// one is rewritten, further stored rows of the same item are removed so the
// stored figure is the one shown), an item with all figures 0 loses its
// rows. Quantities go in only in quantity mode or for a foreign-currency
// item in foreign mode. With start month 1 the month opening is the year
// opening. A database error is shown after the rollback; false then.
bool JcYe3FzSaveItems(const JcYe3FzTarget& target, const QList<JcYe3FzItemRow>& rows);
