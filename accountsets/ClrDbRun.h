#pragma once
// Compaction of the account sets' databases, one after the other. A set
// whose database is open (here or in another program) is passed over; a
// compaction that fails leaves the file as it was and is named.

#include <QString>
#include <QStringList>
#include <functional>

#include "foundation/MyDBUtils.h"

struct ClrDbOutcome {
  QStringList compacted;  // set names
  QStringList inUse;      // passed over: the database is open
  QStringList failed;     // the compaction failed
};

// For each name, the row of ztGL (the caller's open dataset) whose mc equals
// it; its trimmed dbname in SysDataDir is compacted unless in use. step runs
// after each compacted set.
ClrDbOutcome CompactAccountSets(DbQuery& sets, const QStringList& names, const std::function<void()>& step);

// "清理完毕！", followed by the sets that failed.
QString ClrDbDoneMessage(const ClrDbOutcome& outcome);
