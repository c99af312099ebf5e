#pragma once
// What each chart change did to the account lists of report formulas, kept
// per set in order (table kmChangeGL of the set's database), so that a
// workbook no set owns (a quick report, shared by every set of the
// installation, listing sub-accounts one by one) is read as this set's chart
// has it: at each fill its formula cells and check markers are taken through
// the steps in order with the rewrites the chart change gave the set's own
// definition (reports/AccountPlaces.h), so that it equals the set's
// statement line for line. The steps:
//
//   renamed        a new code (修改科目): the old code whole becomes the new
//                  one (RenameAccountInFormula);
//   besideSibling  a further sub-account goes where the sibling the user
//                  chose goes (JoinSiblingInFormula); without a sibling it
//                  joins nothing, and a workbook naming its siblings one by
//                  one but not it is told (NewAccountsReadNowhere);
//   removed        a deleted code (and those below it) taken out, or given to
//                  the parent that is a leaf again (RemoveAccountFromFormula).
//
// Taken in order, a code deleted and later given to another account is read
// as the new account only where the later step puts it: the deleted
// account's lines lose it first.
//
// Each step is written by the chart change's own transaction
// (RecordAccountListChange), so that it stands or falls with the change.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/db/Connection.h"

namespace sheets {
class Workbook;
}

enum class AccountListStep { Renamed = 1, BesideSibling = 2, Removed = 3 };

struct AccountListChange {
  AccountListStep step = AccountListStep::Renamed;
  // renamed: the old code; besideSibling: the new sub-account; removed: the
  // deleted code.
  QString code;
  // renamed: the new code; besideSibling: the sibling chosen (empty: none);
  // removed: the parent, a leaf again, that takes its place (empty: none).
  QString other;
  QString name;  // the account's name at the change

  static AccountListChange renamed(const QString& oldCode, const QString& newCode, const QString& name);
  static AccountListChange besideSibling(const QString& newCode, const QString& sibling, const QString& name);
  static AccountListChange removed(const QString& code, const QString& parent, const QString& name);
  bool operator==(const AccountListChange&) const = default;
};

// Appends the step to the set's record, inside the chart change's open
// transaction on db; a set without the table gets it. Throws jetdb::Error.
void RecordAccountListChange(jetdb::Connection& db, const AccountListChange& change);

// The set's steps in the order they were made; none for a set without the
// record. Throws jetdb::Error.
QList<AccountListChange> AccountListChangesOf(jetdb::Connection& db);
// The same for the set whose database is dbName; false with error when it
// cannot be read.
bool ReadAccountListChanges(const QString& dbName, QList<AccountListChange>* out, QString* error);

// A report cell's text (a formula "?…") through one step.
QString FollowAccountListChange(const QString& cellText, const AccountListChange& change);
// A statement marker's text (reports/ReportTemplates.h) through one step:
// its profit accounts follow as a list does. Any other text as it was.
QString FollowAccountListChangeInMarker(const QString& markerText, const AccountListChange& change);

// The workbook's first sheets (all of them with sheets < 0) taken through
// the steps in order, in memory: formula cells and check markers. Per step
// that changed something, a line naming it and the cells it changed
// ("　　2221025 应交其他税费：列入 2221024 所在的各行，【现金流量表】C6、C9").
QStringList FollowAccountListChanges(sheets::Workbook& book, int sheets,
                                     const QList<AccountListChange>& changes);

// The further sub-accounts of the steps that the chart still has and that the
// workbook's first sheets read nowhere (no formula names them or a code above
// them) although it names a sibling of theirs (or a code below one) one by
// one: their figures are on no line. In the order of the steps, each once.
QList<AccountListChange> NewAccountsReadNowhere(const sheets::Workbook& book, int sheets,
                                                const QList<AccountListChange>& changes,
                                                const QSet<QString>& chart);
