#include "accountsets/ClrDbRun.h"

#include "foundation/MyDataDirs.h"
#include "foundation/MyZtUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/LockFile.h"

ClrDbOutcome CompactAccountSets(DbQuery& sets, const QStringList& names, const std::function<void()>& step) {
  ClrDbOutcome out;
  for (const QString& name : names) {
    if (!sets || !LocateAccountSet(sets, name)) continue;
    const QString dbname = sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    if (dbname.isEmpty()) continue;
    const QString file = DbFilePath(dbname);
    if (jetdb::isDatabaseInUse(jetdb::Connection::resolvePath(file))) {
      out.inUse << name;
      continue;
    }
    bool ok = false;
    try {
      ok = CompactDatabase(file, false);
    } catch (const jetdb::Error&) {
      ok = false;
    }
    if (ok) {
      out.compacted << name;
      if (step) step();
    } else {
      out.failed << name;
    }
  }
  return out;
}

QString ClrDbDoneMessage(const ClrDbOutcome& outcome) {
  QString text = QStringLiteral("清理完毕！");
  if (!outcome.failed.isEmpty())
    text += QStringLiteral("\n\n以下账套清理失败（数据未改动）：\n") + outcome.failed.join(QLatin1Char('\n'));
  return text;
}
