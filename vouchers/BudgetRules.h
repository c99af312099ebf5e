#pragma once
// The budget-entry rules of a government-rules account set as the rule
// editor and its copy and industry-switch windows keep them: the rule heads
// (pz2pzMcGL), their lines (pz2pzDyGL) and the equivalent-account groups
// (pz2pzKmGL). Widget-free. Every write is one transaction and takes its
// values as bound fields of the rows it appends or edits.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "vouchers/BudgetEntries.h"

namespace budgetrules {

// A rule head as the editor lists it.
struct RuleHead {
  int bh = 0;
  int addMode = 0;
  bool pause = false;
  QString zy0;
  QString py;
  QString wb;
  QString zyYes1;
};

// Heads active first, then paused ones, each part by zy0; false after a
// database error (shown).
bool ReadRuleHeads(const QString& db, QList<RuleHead>* out);
// The lines of rule bh (all rules when bh is 0) in bh, xh order.
bool ReadRuleLines(const QString& db, int bh, QList<BudgetRuleLine>* out);
// The groups in id order, six codes each (kjdm1 .. kjdm6, trimmed).
bool ReadGroups(const QString& db, QList<QStringList>* out);

// The heads whose zy0, py or wb contain the trimmed text, letter case
// ignored; all heads for a blank text.
QList<RuleHead> FilterRuleHeads(const QList<RuleHead>& heads, const QString& text);

// One row of the editor's lines grid: the sides and codes, the budget
// item's name and id, and the amount source.
struct EditorRow {
  QString label;  // the row's number as shown
  QString jd;
  QString kjdm;
  QString jd2;
  QString kjdm2;
  QString itemName;
  qlonglong itemId = 0;
  QString je2Calc;
};

// The rule check. Strict before saving, lenient before the amount-source
// picker. otherNames: the zy0 of every rule but the one being modified.
// The refusal's message, or empty when the rule passes.
QString CheckRule(const QString& zy0, const QStringList& otherNames, const QList<EditorRow>& rows,
                  bool strict);

// What 保存 writes. state 1 adds a rule (number after the highest), 3
// modifies rule bh; its lines are rewritten only when linesChanged.
struct SaveRequest {
  int state = 1;
  int bh = 0;
  QString zy0;
  QString zyYes1;
  bool linesChanged = true;
  QList<EditorRow> rows;
};
// The saved rule's number, or 0 after a failure (error set; nothing
// written).
int SaveRule(const QString& db, const SaveRequest& request, QString* error);
// Deletes rule bh and its lines; false after a failure (error set).
[[nodiscard]] bool DeleteRule(const QString& db, int bh, QString* error);
// Writes the pause flag of rule bh.
bool SetRulePaused(const QString& db, int bh, bool paused, QString* error);

// The groups grid as read from the top down to the first row whose six
// cells are blank: the refusal's message when a row names one account twice
// (equal codes, or one a prefix of the other), else empty. *count: the rows
// read.
QString CheckGroups(const QList<QStringList>& rows, int* count);
// Brings pz2pzKmGL to exactly the given groups (appending or deleting from
// the end of the id order) and writes their kjdm1 .. kjdm6.
[[nodiscard]] bool SaveGroups(const QString& db, const QList<QStringList>& groups, QString* error);

// Copy from another set. option 1 keeps the present rules, 2 deletes the
// rules that neither the editor added nor modified, 3 deletes every rule.
struct CopyRequest {
  QString targetDb;
  QString sourceDb;
  int option = 1;
};
struct CopyResult {
  bool ok = false;
  int copied = 0;  // rules
  QString error;
};
// Progress: (rules done, rules in all).
using Progress = std::function<void(int, int)>;
// All or nothing. The source must be a set file of this installation (see
// IsSetFileOfInstallation); it is only read.
CopyResult CopyRules(const CopyRequest& request, const Progress& progress = {});

// Whether db names a set file of this installation: a plain cw<digits>.mdb
// name that lies in SysDataDir.
bool IsSetFileOfInstallation(const QString& db);

enum class SwitchResult { BadLength, SameCodes, NoLines, Switched, Failed };
// Rewrites the first four digits of every budget account kjdm2 that begins
// with from (and is longer than three characters) to to; an empty bz takes
// from. All or nothing. *changed: the lines rewritten.
SwitchResult SwitchIndustry(const QString& db, const QString& from, const QString& to, int* changed,
                            QString* error, const Progress& progress = {});

}  // namespace budgetrules
