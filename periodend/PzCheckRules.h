#pragma once
// User-defined voucher checks (table pzCheckGL of an account set): an account
// and all accounts below it may not be booked on one side, or negative on
// one side. The rules window edits them; the data check applies them to the
// manual vouchers of its period.

#include <QList>
#include <QString>
#include <QStringList>

struct PzCheckRule {
  QString kjdm;       // the rule covers every account whose code begins with it
  int limitMode = 0;  // 0 no debit, 1 no credit, 2 no negative debit, 3 no negative credit
  QString memo;       // shown when the rule is broken
};

// The limit modes as the rules window lists them; the index is the mode.
const QStringList& PzCheckLimitTexts();
// Whether a line with these amounts breaks a rule of the mode (amounts
// compared exactly; another mode never breaks).
bool BreaksPzCheckRule(int limitMode, double jfje, double dfje);

// The rules in their order. False after the database error was shown.
[[nodiscard]] bool LoadPzCheckRules(const QString& dbName, QList<PzCheckRule>& rules);
// Replaces every rule of the set with these, numbered 1..n in one
// transaction: a failure leaves the old rules whole. False after the
// database error was shown.
[[nodiscard]] bool SavePzCheckRules(const QString& dbName, const QList<PzCheckRule>& rules);

// One row of the rules grid: the account cell (code padded to 20 bytes and
// the name), the limit text and the message.
struct PzCheckGridRow {
  QString account;
  QString limit;
  QString memo;
};
// The account cell of a code and name: the code padded with blanks to 20
// bytes (cut there) followed by the name.
QString PzCheckAccountCell(const QString& kjdm, const QString& name);
// The rules the grid holds, checked: the rows up to the last one with both an
// account and a limit; an earlier row missing either is refused with the
// message naming it. Cells are trimmed. Empty message: rules holds them.
QString PzCheckRulesFromGrid(QList<PzCheckGridRow>& rows, QList<PzCheckRule>& rules);

// The findings of the rules over the manual voucher lines of year, months m1
// to m2: for each rule with a code, its first breaking line in year, month,
// number order, as "　　△自定义检查：" + year.month.number, entry text, the
// rule's code and message. False after the database error was shown.
[[nodiscard]] bool PzCheckFindings(const QString& dbName, int year, int m1, int m2, QStringList& lines);
