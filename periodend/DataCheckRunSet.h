#pragma once
// The data check of one account set without its window: the set's facts read
// from its ztGL row, the rights its repairs need, the gate, and the eighteen
// stages in their order with the progress inside the set (0 to 108).
//
//   DataCheckRun run;                       // Y, M1, M2, sortPzh, sinks set
//   run.set = DataCheckSetFromRow(*sets);   // the current row of the set list
//   if (!DataCheckMendBookkeepingMonth(*sets, run.set)) …
//   RunDataCheckSet(run, progress);         // gate, stages, closing lines
//
// The window (periodend/MyPzJc.h) asks DataCheckRightItems through the
// rights check before anything runs; tests and the benchmark call
// RunDataCheckSet directly.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "periodend/DataCheck.h"

namespace jetdb {
class Dataset;
}

// The progress inside one set runs from 0 to this.
inline constexpr int DataCheckProgressMax = 108;

struct DataCheckStageEntry {
  QString label;  // shown in lblPrg2 while it runs
  void (*run)(DataCheckRun&);
  bool stepAfter;  // the run steps the bar once after it (all but 重排凭证)
};

// The eighteen stages in the order the run calls them.
const QList<DataCheckStageEntry>& DataCheckStageTable();

// The window's introduction, shown until the first run.
QStringList DataCheckIntroLines();
// The lines a run's memo starts with.
QStringList DataCheckRunHeadLines();
// The closing lines of a set whose voucher stage found attribute inconsistencies.
QStringList DataCheckInconsistencyLines();
// The last memo line of a run: whole seconds, fractions cut off.
QString DataCheckElapsedLine(qint64 milliseconds);

// The set's facts from the current row of the set list (zdLX 0 when it
// cannot be read). Throws jetdb::Error when the row cannot be read.
DataCheckSet DataCheckSetFromRow(jetdb::Dataset& sets);

// A bookkeeping month before the start month becomes the start month, in
// the row (posted at once) and in set. False after the database error was
// shown; set is then left as it was.
[[nodiscard]] bool DataCheckMendBookkeepingMonth(jetdb::Dataset& sets, DataCheckSet& set);

// The rights items of group 50 the repairs of a check of Y, M1..M2 need:
// every voucher of those months may be renumbered or corrected, whoever
// entered it, so modifying one's own and others' vouchers (58, 60) when the
// months reach the bookkeeping month or later, and in closed months (59, 61)
// when they reach before it. The bookkeeping month counts as corrected to
// the start month when it lies before it.
QList<int> DataCheckRightItems(const DataCheckSet& set, int Y, int M1, int M2);

// The gate: the heading of the set, then, for a set without database name
// or file, the error lines. True when the stages may run.
bool DataCheckGate(const DataCheckSet& set, const std::function<void(const QString&)>& memo);

// One set: the gate, its database opened (a failure is shown as the data
// layer shows it and the stages are skipped), the eighteen stages with
// run.stageLabel before each, the closing lines on inconsistencies.
// progress(n) puts prgBar2 at n: 0 first, DataCheckProgressMax at the end of
// a set that passed the gate. run.inconsistent is cleared first; run.db is
// closed afterwards.
void RunDataCheckSet(DataCheckRun& run, const std::function<void(int)>& progress = {});
