#pragma once
// What the account-set maintenance windows compute and write, without
// widgets: pausing, resuming, deleting and hiding sets, their information and
// display order, the status text, and moving a set's start month.

#include <QList>
#include <QString>
#include <QStringList>

namespace jetdb {
class Dataset;
}

// One row of ztGL, as the maintenance windows read it.
struct AccountSetRow {
  int id = 0;
  QString mc, dwmc, kjgs, dbname, fax, eMail, TID, dwzg, dwkj, dwsh, dwjz, address, post, tel, bankDetail,
      bankNumber, bz;
  int beginYear = 0, beginMonth = 0, jzYear = 0, jzMonth = 0, bbMode = 0;
  bool paused = false;
  bool hidden = false;
};
AccountSetRow ReadAccountSetRow(jetdb::Dataset& sets);
// The row of the id; false when there is none.
[[nodiscard]] bool LoadAccountSetRow(int id, AccountSetRow& row);

// The deletion window's memo for a set; fileExists: its database file in SysDataDir.
QStringList DeletionMemoLines(const AccountSetRow& row, bool fileExists);

// Sets or clears ztGL.pause of the set; false when nothing changed (the set
// already was in that state). Throws jetdb::Error.
bool SetAccountSetPaused(int id, bool paused);

enum class DeleteOutcome { Deleted, InUse, Failed };
// Deletes the set's row together with its database file: the file is set
// aside first and the row's deletion committed only then, so that both go or
// neither. A file some connection holds open is refused. After that the lock
// file, the report definition (报表定义_帐套<id>.xlsx) and the set's report
// outputs (报表_帐套<id>_*.xlsx in ReportDir) go; their failures are ignored.
DeleteOutcome DeleteAccountSet(int id, const QString& dbname);

// The hide dialog's save: IsSelect of every row whose trimmed name equals a
// trimmed entry takes the entry's tick, in one transaction. Throws jetdb::Error.
void SaveHiddenSets(const QStringList& names, const QList<bool>& hidden);

// The status view's memo for a set. fileExists, bbdyExists: the database file
// and the report definition in SysDataDir.
QStringList StatusMemoLines(const AccountSetRow& row, bool fileExists, bool bbdyExists);

// Display order. xh of list position p: the last 8 characters of
// "00000000" + p.
QString OrderKeyOfPosition(int position);
// Kind 1 by creation (ascending with ascending), 2 by the pinyin of the name.
QString SortKey(int kind, bool ascending, int id, const QString& name);
// Writes xh of each name, in list order, in one transaction. Throws jetdb::Error.
void SaveListOrder(const QStringList& names);
// Writes every set's SortKey in one transaction. Throws jetdb::Error.
void SortAccountSets(int kind, bool ascending);

// The information window's save of one set's fields; the default mark of
// every set follows isDefault (only this set, or none when it was this
// one). One transaction. Throws jetdb::Error.
void SaveAccountSetInfo(const AccountSetRow& row, bool isDefault);
// Whether another set than id is named name (trimmed, compared exactly).
bool OtherSetNamed(int id, const QString& name);

// Moving a set's start month.
struct StartMonthChange {
  int id = 0;
  QString dbname;
  int oldYear = 0, oldMonth = 0, oldJzYear = 0, oldJzMonth = 0;
  int newYear = 0, newMonth = 0;
  bool later() const { return newYear > oldYear || (newYear == oldYear && newMonth > oldMonth); }
  bool toJanuary() const { return newMonth == 1; }
  // The new bookkeeping month: the new start, unless months after the old
  // start were already closed, which stay closed.
  void newJzMonth(int& year, int& month) const;
};
QString OldPeriodText(const StartMonthChange& c);
QString NewPeriodText(const StartMonthChange& c);
// The statements on the set's file, in order: the deletion of balance rows
// of the years the move skips, then the re-keying of the start balances.
QStringList StartMonthSetStatements(const StartMonthChange& c);
// Whether the set has vouchers before the new start month.
bool VouchersBeforeNewStart(const StartMonthChange& c);
// Runs the change on both files; the set file's statements and the
// system database's months are written in a transaction on each file, and
// the system database is restored when the set file's commit fails. False
// after a failure; nothing is changed then.
[[nodiscard]] bool ApplyStartMonthChange(const StartMonthChange& c);
// The window's note lines; kind 10 opening, 11 impact, 21 after success.
QStringList PeriodNoteLines(int kind, const StartMonthChange& c);
