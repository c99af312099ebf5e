#pragma once
// Budget lines of government-rules account sets: a voucher's financial lines
// are matched against the set's rules (pz2pzMcGL, pz2pzDyGL, the account
// groups pz2pzKmGL) and the first fitting rule writes the parallel budget
// lines into the voucher; afterwards every voucher with budget lines gets its
// budget number pzh2. Widget-free; messages go through the message facade.
//
// Year, Month and Pzh are texts as the voucher entry window holds them; a
// text that is no whole number makes the routine do nothing.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/db/Connection.h"

// One financial line of a voucher, as matching reads it.
struct BudgetVoucherLine {
  QString kjdm;
  qlonglong fzdm1 = 0;
  double jfje = 0;
  double dfje = 0;
  QString zy;
};

struct BudgetRule {
  int bh = 0;
  int addMode = 0;
  QString zy0;
  QString zyYes1;
};

struct BudgetRuleLine {
  int bh = 0;
  int xh = 0;
  QString jd;
  QString kjdm;
  QString jd2;
  QString kjdm2;
  qlonglong fzdm1_2 = 0;
  QString je2Calc;
};

// The rule tables of one set: active rules in matching order (addMode
// descending, then id), all lines in bh, xh order, the account groups
// (kjdm1 .. kjdm6 each, in id order) and the chart's attributes by code.
struct BudgetRuleSet {
  QList<BudgetRule> rules;
  QList<BudgetRuleLine> lines;
  QList<QStringList> groups;
  QHash<QString, int> chartSx;
};

// One budget line to be appended to a voucher.
struct BudgetLineOut {
  int position = 0;  // 1 for the rule's first budget line
  QString zy;
  QString kjdm;
  int kjsx = 0;
  qlonglong fzdm1 = 0;
  bool debit = true;
  double amount = 0;
};

struct BudgetMatch {
  int bh = 0;  // 0: no rule fits
  QList<BudgetLineOut> lines;
  // Some rule's financial lines are all in the voucher, but no such rule
  // gives its whole budget entry: the voucher gets no budget lines.
  bool refused = false;
  // No rule fits, though the voucher books on accounts the rules name: its
  // lines' accounts that no rule names, under a parent other sub-accounts
  // of which a rule names.
  QStringList unmatched;
};

// The first fitting rule of Rules for the voucher and the budget lines it
// gives (none when it has fewer than two budget lines). A rule fits when its
// key text and financial lines are found in the voucher, the budget lines it
// gives balance, and every voucher line on an account that an active rule
// names, or on another sub-account of such an account's parent, lies under
// one of this rule's financial accounts or amount sources: a rule that would
// leave a budget line out or unbalanced gives way to the next one.
BudgetMatch MatchBudgetRule(const QList<BudgetVoucherLine>& VoucherLines, const BudgetRuleSet& Rules);
// One amount per budget line of the rule (its lines with a budget account,
// up to the first without), from the voucher's financial lines.
QList<double> ComputeBudgetAmounts(const QList<BudgetVoucherLine>& VoucherLines,
                                   const QList<BudgetRuleLine>& RuleLines, const QList<QStringList>& Groups);
// The budget lines the matched rule writes, with the amounts computed.
QList<BudgetLineOut> WriteBudgetLines(const QList<BudgetVoucherLine>& VoucherLines, const BudgetRule& Rule,
                                      const QList<BudgetRuleLine>& RuleLines, const QList<double>& Amounts,
                                      const BudgetRuleSet& Rules);

// Reads the rule tables and the chart of the set.
BudgetRuleSet LoadBudgetRules(const QString& DbName);

// Deletes budget lines of the month, or of voucher Pzh only when Pzh is not
// empty. Mode 1: the generated lines (bz "ys_auto"); Mode 0: every line on a
// budget account (category above 6). A failed deletion is reported and gives
// false.
[[nodiscard]] bool DeleteBudgetEntries(const QString& DbName, const QString& Year, const QString& Month,
                                       int Mode, bool ShowMessage, const QString& Pzh = {});

// Budget lines for one voucher / every voucher of the month, each run in one
// transaction. The result is the number of vouchers that matched a rule, or
// -1 after a database error (reported; nothing is written). A voucher that no
// rule covers whole (BudgetMatch::refused) gets nothing and is named in a
// warning, whatever ShowMessage says; so is one no rule fits with lines
// beside the accounts the rules name (BudgetMatch::unmatched).
int GenerateBudgetEntriesVoucher(const QString& DbName, const QString& Year, const QString& Month,
                                 const QString& Pzh, bool ShowMessage);
int GenerateBudgetEntriesMonth(const QString& DbName, const QString& Year, const QString& Month,
                               bool ShowMessage);

// Deletes first and generates again, all in one transaction. For the month
// (Pzh empty) the deletion is DeleteBudgetEntries with Mode and shows its
// message; for voucher Pzh only that voucher's generated lines are deleted,
// whatever Mode says, so the other vouchers keep theirs and lines typed by
// hand stay. A failed deletion is reported and stops the run before anything
// is generated. The result as for the generation routines.
int RegenerateBudgetEntries(const QString& DbName, const QString& Year, const QString& Month,
                            const QString& Pzh, int Mode, bool ShowMessage);

// Whether the operator may change the budget lines or numbers of the month's
// vouchers (of voucher Pzh only, when given): the modify rights of voucher
// entry for the operator's own and other operators' vouchers there, in an
// open or a closed month. A refusal is shown by the rights check.
bool MayNumberBudgetVouchers(const QString& DbName, const QString& Year, const QString& Month,
                             bool ClosedMonth, const QString& Pzh = {});

// Gives the month's vouchers with budget lines the budget numbers 1 .. n in
// voucher number order, in one transaction; the others get 0. False when no
// voucher has budget lines, or on a refused right or a database error.
// With ClosedMonth set the operator's rights are checked first (interactive
// callers); period end and the data check pass none, having checked theirs.
bool NumberBudgetVouchersMonth(const QString& DbName, const QString& Year, const QString& Month,
                               bool ShowMessage, std::optional<bool> ClosedMonth = std::nullopt);
// The same numbering on an open connection, without rights or message; inside
// its open transaction a savepoint of it. Throws jetdb::Error.
bool NumberBudgetVouchersMonthOn(const jetdb::ConnectionPtr& db, int year, int month);
// The budget number of one voucher from the month's present numbers,
// written to its lines; 0 when it has no budget line.
int NumberBudgetVoucher(const QString& DbName, const QString& Year, const QString& Month, const QString& Pzh,
                        bool ShowMessage);
