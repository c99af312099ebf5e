#pragma once
// One account set's data check: the run state every stage reads, the memo,
// the progress, and the one way a stage repairs.
//
// A stage is a function `void DataCheckStageN(DataCheckRun& run)` (DataCheckStages.h).
// It reads through run.db with bound parameters (run.periodWhere() and
// run.periodParams() for the checked year and months), writes findings with
// run.Memo(), steps run.Step(), and makes every repair through run.Repair()
// or, for edits of rows it walked, after run.BeforeRepair() returned true.
//
// Repairs: before the first repair of a set its database file is copied
// beside it (run.backupPath(); written under a temporary name and renamed
// when whole), so that whatever a repair changes or removes can be got
// back; the memo names the copy and lists each repair ("　☆已修复：") and
// every removed row with its contents ("　☆已删除："). When the copy cannot
// be made no repair runs and the memo says so.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db/Connection.h"

// The levels of a code rule such as "4222": L(i) the digits, C(i) the
// cumulative lengths; levels past the rule hold 0.
struct DataCheckLevels {
  int L[9] = {};
  int C[9] = {};  // C[1] … C[8]
  int total = 0;
  int count = 0;  // digits read
  void build(const QString& codeRule);
  // Level k when n == C(k) for k 2..8, else 1.
  int levelOf(int codeLength) const;
  // Level of a code length for finding its parent: a code longer than C(1)
  // whose length matches no level counts as level 2.
  int parentLevelOf(int codeLength) const;
  // The parent's code (first C(k-1) characters), empty for a level-1 code.
  QString parentOf(const QString& code) const;
  // Whether the length is one of C(1) … C(8).
  bool isLevelLength(int codeLength) const;
};

// The set's row of ztGL as the run read it.
struct DataCheckSet {
  int id = 0;
  QString dbName;  // dbName
  QString kjgs;    // code rule, trimmed
  QString mc;      // set name
  QString dwmc, dwzg, dwkj, dwjz, dwsh;
  int beginYear = 0, beginMonth = 0;
  int jzYear = 0, jzMonth = 0;  // the first open month
  int zdLX = 0;                 // 1: government rules
  int zdbh = 0;                 // the accounting system it was made from (eMail "ZD=<n> …"), 0 unknown
};

class DataCheckRun {
 public:
  DataCheckSet set;
  DataCheckLevels levels;
  int Y = 0, M1 = 1, M2 = 12;
  // Set by the attribute findings of the voucher stage.
  bool inconsistent = false;
  // The guided demonstration drives the window: no pending messages are let through.
  bool demoRunning = false;
  // The window's "若有空号凭证，则后续的凭证自动前移".
  bool sortPzh = false;
  // The set's database, open for the whole of the set's stages.
  jetdb::ConnectionPtr db;

  // Sinks, each doing nothing when not set.
  std::function<void(const QString&)> memo;
  std::function<void()> step;        // prgBar2 one step
  std::function<void()> letPending;  // let pending window messages through
  std::function<void(const QString&)> stageLabel;

  void Memo(const QString& line) const;
  void Memo(const QStringList& lines) const;
  void Step() const;
  void LetPending() const;  // not while the demonstration runs

  // "(year = pY) and (month >= pM1) and (month <= pM2)", the columns
  // prefixed with alias + "." when given; bind periodParams() in that order.
  static QString periodWhere(const QString& alias = QString());
  QStringList periodParams() const;

  // The copy of the set file before the first repair; true when it exists
  // (made now or earlier in this set's run). Never call inside a transaction.
  [[nodiscard]] bool BeforeRepair();
  const QString& backupPath() const { return m_backup; }
  bool repaired() const { return m_repairs > 0; }
  // Runs one repair statement (Jet SQL with bound params) after
  // BeforeRepair(); a failing statement is ignored (-1), as is one that
  // cannot run for want of the copy. `what` goes to the memo as a repair
  // when rows changed.
  int Repair(const QString& what, const QString& jetSql, const QStringList& params = {});
  // Memo lines of a repair made otherwise (row edits, a transaction of its own).
  void Repaired(const QString& what);
  // Memo lines of rows removed: one line per row, its table and contents.
  void Removed(const QString& table, const QStringList& rowContents);

 private:
  QString m_backup;
  bool m_backupFailed = false;
  int m_repairs = 0;
};

namespace jetdb {
class Dataset;
}
// The memo text of the current row of a dataset: "name=value" of every
// field, separated by "，"; for rows a repair removes.
QString DataCheckRowText(jetdb::Dataset& row);

// The rows a repair changes, named for its memo line: walks the dataset
// (ordered by the key column, then id) and gives per key its first ten ids,
// "科目 1001 的 id=5、6；科目 1002 的 id=9 等 12 行" (label "科目", key
// "kjdm"). With old columns each id is followed by the row's values there
// before the repair: "id=5（原 JE=100）". Empty for no row.
QString DataCheckRowsNamed(jetdb::Dataset& rows, const QString& label, const QString& keyColumn,
                           const QStringList& oldColumns = {});
